// The window's command line and view input without a display.
#include <gtest/gtest.h>

#include "window/core/console.h"
#include "window/core/view_input.h"

namespace {

using mvk::EditorFrontEnd;
using mvk::InputRequest;

using mvk::window::Console;
using Status = EditorFrontEnd::InputStatus;

// Builds a request that takes keys, the kind the console treats as a drag; `repeated` is passed
// through, and the first test shows that a repeated drag drops its prompt's leading line breaks.
InputRequest Drag(const char* prompt, bool repeated) {
    InputRequest request(prompt);
    request.keys = true;
    request.repeated = repeated;
    return request;
}

TEST(WindowConsole, ShowsThePromptAndItsLineBreaksOncePerDrag) {
    Console console;
    // The leading "\n" characters are counted out of the prompt: "\n\nCommand: " shows as 2 new
    // lines before "Command: ".
    Console::Shown shown = console.ask(InputRequest::commandPrompt("\n\nCommand: "));
    EXPECT_EQ(shown.newLines, 2);
    EXPECT_EQ(shown.prompt, "Command: ");
    shown = console.ask(Drag("\nInsertion point: ", false));
    EXPECT_EQ(shown.newLines, 1);
    // Asked again as a repeat, the same prompt shows no new line, while prompt() still returns the
    // text as asked, breaks included.
    shown = console.ask(Drag("\nInsertion point: ", true));
    EXPECT_EQ(shown.newLines, 0);
    EXPECT_EQ(shown.prompt, "Insertion point: ");
    EXPECT_EQ(console.prompt(), "\nInsertion point: ");

    // The echo joins the shown prompt and the answer's text; a cancel echoes the prompt alone;
    // samples and keys echo nothing.
    EXPECT_EQ(console.echo({Status::Line, "10,20"}), "Insertion point: 10,20");
    EXPECT_EQ(console.echo({Status::Cancel, {}}), "Insertion point: ");
    EXPECT_EQ(console.echo({Status::Sample, "1,2"}), std::nullopt);
    EXPECT_EQ(console.echo({Status::Key, "SHIFT"}), std::nullopt);
}

// Runs the same posts once under a drag and once under a plain question to compare what take()
// yields.
TEST(WindowConsole, SamplesCoalesceAndReachOnlyADrag) {
    for (bool drag : {true, false}) {
        Console console;
        if (drag)
            console.ask(Drag("Point: ", false));
        else
            console.ask("Point: ");
        // Under a drag, a sample followed directly by another is replaced by it (1,1 gives way to
        // 2,2), while a key between samples keeps them apart, so 3,3 survives; a plain question
        // gets only the line, 4,4.
        console.post({Status::Sample, "1,1"});
        console.post({Status::Sample, "2,2"});
        console.post({Status::Key, "SHIFT"});
        console.post({Status::Sample, "3,3"});
        console.post({Status::Line, "4,4"});
        std::vector<std::string> taken;
        while (std::optional<Console::Input> in = console.take())
            taken.push_back(in->text);
        const std::vector<std::string> expected =
            drag ? std::vector<std::string>{"2,2", "SHIFT", "3,3", "4,4"} : std::vector<std::string>{"4,4"};
        EXPECT_EQ(taken, expected) << (drag ? "drag" : "question");
        EXPECT_FALSE(console.hasInput());
    }
}

TEST(WindowConsole, WalksTheLinesTypedBefore) {
    Console console;
    // The second "LINE" repeats the one before it and "" is Enter alone, so only LINE and ZOOM are
    // kept.
    for (const char* line : {"LINE", "LINE", "", "ZOOM"})
        console.remember(line);
    EXPECT_EQ(console.previousLine(), "ZOOM");
    EXPECT_EQ(console.previousLine(), "LINE");
    EXPECT_EQ(console.previousLine(), std::nullopt);  // the oldest: a repeat and Enter alone are not kept
    EXPECT_EQ(console.nextLine(), "ZOOM");
    // Stepping past the newest line gives an empty line rather than nullopt.
    EXPECT_EQ(console.nextLine(), "");
    EXPECT_EQ(console.previousLine(), "ZOOM");
    console.remember("ERASE");
    EXPECT_EQ(console.previousLine(), "ERASE");  // entering goes back to the newest
}

TEST(WindowConsole, KeysRunWholeCommandsOnlyAtAnEmptyCommandPrompt) {
    using Key = Console::Key;
    struct Case {
        bool atCommandPrompt, waiting, inputEmpty;
        Key key;
        bool ctrl;
        const char* command;
    } cases[] = {
        {true, true, true, Key::Z, true, "U"},
        {true, true, true, Key::Y, true, "REDO"},
        {true, true, true, Key::Delete, false, "ERASE"},
        {true, true, true, Key::Z, false, nullptr},  // a plain z is typed
        {true, true, true, Key::Delete, true, nullptr},
        {true, true, true, Key::Other, true, nullptr},
        {true, true, false, Key::Z, true, nullptr},  // Ctrl+Z edits the text typed
        {false, true, true, Key::Z, true, nullptr},  // a command asks
        {true, false, true, Key::Z, true, nullptr},  // nothing waits (a dialog is up)
    };
    // commandOfKey returns a command only when every condition holds: command prompt, waiting,
    // empty input, and the right key with the right Ctrl state; commandWaits is true only while
    // waiting at a prompt other than "Command: ".
    for (const Case& c : cases) {
        Console console;
        console.ask(c.atCommandPrompt ? InputRequest::commandPrompt("Command: ") : InputRequest("Point: "));
        console.setWaiting(c.waiting);
        const char* command = console.commandOfKey(c.key, c.ctrl, c.inputEmpty);
        EXPECT_STREQ(command, c.command) << static_cast<int>(c.key) << " ctrl " << c.ctrl;
        EXPECT_EQ(console.commandWaits(), c.waiting && !c.atCommandPrompt);
    }
}

TEST(WindowViewInput, PansByWholePixelsKeepingTheRest) {
    // The view starts with left 0, top 0 and scale 2, so one pixel of pan moves the view by 0.5
    // drawing units.
    mvk::picture::ViewTransform view{0, 0, 2};
    mvk::window::PanDrag pan;
    EXPECT_FALSE(pan.step(5, 5, view));  // not started
    pan.start(10, 10);
    EXPECT_FALSE(pan.step(10.4, 10, view));
    // From 10 to 10.6 is one whole pixel, so left becomes -1/2 = -0.5; from 10.6 to 13.0 the
    // cursor has moved 3 pixels in all since the start, so two more are applied and left becomes
    // -1.5; y falls by 3 pixels, so top becomes -3/2 = -1.5.
    EXPECT_TRUE(pan.step(10.6, 10, view));  // 0.6: one pixel, 0.4 left over
    EXPECT_DOUBLE_EQ(view.left, -0.5);
    EXPECT_TRUE(pan.step(13.0, 7.0, view));  // 2.4 more: two pixels right, three up
    EXPECT_DOUBLE_EQ(view.left, -1.5);
    EXPECT_DOUBLE_EQ(view.top, -1.5);
    pan.stop();
    EXPECT_FALSE(pan.step(50, 50, view));
    EXPECT_DOUBLE_EQ(view.left, -1.5);
}

TEST(WindowViewInput, TheWheelZoomsAboutTheCursor) {
    mvk::picture::ViewTransform view{-40, 30, 4};
    const AcGePoint2d under = view.toDrawing(123, 45);
    // A wheel delta of 0 changes nothing and returns false.
    EXPECT_FALSE(mvk::window::wheelZoom(view, 123, 45, 0));
    // A delta of 240 multiplies the scale by 1.25 twice (4 becomes 6.25), keeping the drawing
    // point under the cursor in place; -240 brings it back to 4.
    ASSERT_TRUE(mvk::window::wheelZoom(view, 123, 45, 240));
    EXPECT_DOUBLE_EQ(view.scale, 4 * 1.25 * 1.25);
    EXPECT_NEAR(view.toDrawing(123, 45).x, under.x, 1e-12);
    EXPECT_NEAR(view.toDrawing(123, 45).y, under.y, 1e-12);
    ASSERT_TRUE(mvk::window::wheelZoom(view, 0, 0, -240));
    EXPECT_DOUBLE_EQ(view.scale, 4);
    // The aperture is 5 pixels in drawing units, 5 / 4 = 1.25 here; a scale of 0 falls back to
    // kTypedPickAperture.
    EXPECT_DOUBLE_EQ(mvk::window::pickAperture(view), 5.0 / 4);
    EXPECT_DOUBLE_EQ(mvk::window::pickAperture({0, 0, 0}), EditorFrontEnd::kTypedPickAperture);
}

TEST(WindowViewInput, SelectionBoxesCrossAsTheirKindSays) {
    using Kind = EditorFrontEnd::BoxKind;
    const AcGePoint2d corner(10, 10);
    struct Case {
        Kind kind;
        double cursorX;
        bool crosses;
    } cases[] = {{Kind::ByDirection, 20, false}, {Kind::ByDirection, 0, true}, {Kind::Window, 0, false},
                 {Kind::Window, 20, false},      {Kind::Crossing, 20, true},   {Kind::Crossing, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ((mvk::window::RubberBand{corner, c.kind}.crosses({c.cursorX, 5})), c.crosses)
            << static_cast<int>(c.kind) << " at " << c.cursorX;
}

TEST(WindowViewInput, OnlyShiftAloneIsATap) {
    mvk::window::ShiftTap tap;
    // The press of Shift is followed by its own auto-repeat, which still counts as Shift alone.
    tap.keyPressed(true, false);
    tap.keyPressed(true, true);  // held: the key repeats
    EXPECT_TRUE(tap.shiftReleased(false));
    EXPECT_FALSE(tap.shiftReleased(false));  // one tap, one key

    tap.keyPressed(true, false);
    // Any other key while Shift is down makes its release no tap, and so does pointer use.
    tap.keyPressed(false, false);  // Shift+2 types "@"
    EXPECT_FALSE(tap.shiftReleased(false));

    tap.keyPressed(true, false);
    tap.pointerUsed();  // Shift+click
    EXPECT_FALSE(tap.shiftReleased(false));

    tap.keyPressed(true, false);
    // A release reported as auto-repeated leaves the tap pending; only the real release ends it.
    EXPECT_FALSE(tap.shiftReleased(true));  // an auto-repeated release is not the end
    EXPECT_TRUE(tap.shiftReleased(false));
}

TEST(WindowViewInput, CursorIdsMapToShapes) {
    using Shape = mvk::window::CursorShape;
    EXPECT_EQ(mvk::window::cursorShapeOf(32512), Shape::Arrow);
    EXPECT_EQ(mvk::window::cursorShapeOf(32649), Shape::Hand);
    EXPECT_EQ(mvk::window::cursorShapeOf(32515), Shape::Crosshair);
    // An id of 0 gives the crosshair, as 32515 does.
    EXPECT_EQ(mvk::window::cursorShapeOf(0), Shape::Crosshair);
}

}  // namespace
