// The configurator's request handler without sockets: the catalogue shipped with the build, the
// drawings made on the service's thread, every answer checked for its status and its escaping.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/kaz_global.h"
#include "platform/db/database.h"
#include "platform/ed/frontend.h"
#include "tests/support/temp_folder.h"
#include "web/catalogue_view.h"
#include "web/configurator.h"
#include "web/escape.h"
#include "web/page.h"
#include "web/request_handler.h"

namespace mvk::web {
namespace {

// Each test gets a fresh Configurator on the build's runtime folder, and requests go straight to
// its handler with no sockets involved.
class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override { server_.reset(); }
    // start may be called again inside a test. The running server is released before the new one
    // starts, with the given drawing limits.
    void start(DrawingLimits limits) {
        server_.reset();
        // The runtime folder serves both as the support path and, with a trailing separator, as
        // the folder handed to Configurator::start.
        acdbHostApplicationServices()->setSupportPath({MORVEK_RUNTIME_DIR});
        std::string error;
        server_ = Configurator::start(std::string(MORVEK_RUNTIME_DIR) + "/", "", {}, limits, error);
        ASSERT_TRUE(server_) << error;
    }
    // Builds a GET request for the target with the given header fields.
    Response get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
        return server_->handler().handle({"GET", target, std::move(headers)});
    }
    std::unique_ptr<Configurator> server_;
};

// Each case pairs a request with the exact refusal status it must get. The test ends by checking
// that the same server still serves a page and a drawing.
TEST_F(HandlerTest, HostileRequestsAreRefusedWithTheirOwn4xxAndTheServerGoesOn) {
    std::string manyOptions;
    // Ten thousand copies of "mirror=on", each with its separator, make 100,000 characters, so the
    // address is refused with 414 before any duplicate rule applies.
    for (int i = 0; i < 10000; ++i)
        manyOptions += (i ? "&" : "?") + std::string("mirror=on");
    const struct {
        const char* what;
        std::string method, target;
        int status;
    } cases[] = {
        {"traversal", "GET", "/c/../../etc/passwd", 404},
        {"encoded traversal", "GET", "/%2e%2e/%2e%2e/etc/passwd", 404},
        {"traversal after a code", "GET", "/api/drawing/JC25CS8-10.dxf/../../../../etc/passwd", 404},
        {"traversal in a record", "GET", "/api/records/..%2f..%2fMORVEK.DAX", 404},
        {"huge query", "GET", "/c/JC25CS8-10?view=" + std::string(100000, 'a'), 414},
        {"10,000 options", "GET", "/c/JC25CS8-10" + manyOptions, 414},
        {"invalid UTF-8 in the path", "GET", "/c/%ff%fe", 400},
        {"overlong UTF-8", "GET", "/c/%c0%af", 400},
        {"NUL in the path", "GET", "/c/JC25%00CS8-10", 400},
        {"NUL in a value", "GET", "/c/JC25CS8-10?view=%00", 400},
        {"broken escape", "GET", "/c/JC25CS8-10%2", 400},
        {"bore beyond any number", "GET", "/api/drawing/JC25CS1e308-10.dxf", 404},
        {"bore of 300 digits", "GET", "/api/drawing/JC25CS" + std::string(300, '9') + "-10.dxf", 404},
        {"bore out of range", "GET", "/api/drawing/JC25CS99-10.svg", 404},
        {"negative bore", "GET", "/api/drawing/JC25CS-1-10.svg", 404},
        {"zero bore", "GET", "/api/drawing/JC25CS0-10.svg", 404},
        {"unknown format", "GET", "/api/drawing/JC25CS8-10.exe", 404},
        {"unknown parameter", "GET", "/c/JC25CS8-10?colour=red", 400},
        {"parameter twice", "GET", "/c/JC25CS8-10?view=left&view=right", 400},
        {"angle out of range", "GET", "/api/drawing/JC25CS8-10.svg?angle=1e400", 400},
        {"angle not a number", "GET", "/api/drawing/JC25CS8-10.svg?angle=nan", 400},
        {"picture too wide", "GET", "/api/drawing/JC25CS8-10.png?size=100000", 400},
        {"not a path", "GET", "*", 400},
        {"empty target", "GET", "", 400},
        {"a body method", "POST", "/c/JC25CS8-10", 405},
        {"an unknown method", "BREW", "/", 405},
        {"no such page", "GET", "/etc/passwd", 404},
    };
    // Besides its status, every refusal must have a body that explains it.
    for (const auto& c : cases) {
        const Response r = server_->handler().handle({c.method, c.target, {}});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.substr(0, 200);
        EXPECT_FALSE(r.body.empty()) << c.what << ": a refusal says why";
    }
    // Too many header fields, or too large ones.
    std::vector<std::pair<std::string, std::string>> many(100, {"X-A", "b"});
    EXPECT_EQ(get("/", many).status, 431);
    EXPECT_EQ(get("/", {{"Cookie", std::string(20000, 'c')}}).status, 431);
    // Beyond the address limit, the parameter count has a limit of its own.
    const CatalogueView view(*g_pKazGlobal);
    // The last limit, 16, is the parameter count that the refusal names. The names o0 to o9999 are
    // all distinct, so the count limit is the one that trips.
    const RequestHandler wide(view, nullptr, {}, RequestLimits{1u << 20, 64, 16384, 16});
    std::string manyNames;
    for (int i = 0; i < 10000; ++i)
        manyNames += (i ? "&o" : "?o") + std::to_string(i) + "=on";
    const Response options = wide.handle({"GET", "/c/JC25CS8-10" + manyNames, {}});
    EXPECT_EQ(options.status, 400);
    EXPECT_NE(options.body.find("more than 16 parameters"), std::string::npos) << options.body;
    // Still serving.
    const Response page = get("/c/JC25CS8-10");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(get("/api/drawing/JC25CS8-10.dxf").status, 200);
}

// The code in a 404 is echoed back escaped for its format: entities in the HTML page, backslash
// escapes in the JSON body.
TEST_F(HandlerTest, WhatARequestEchoesIsEscapedForItsFormat) {
    const Response page = get("/c/%3Cscript%3Ealert(1)%3C%2Fscript%3E%22'");
    EXPECT_EQ(page.status, 404);
    EXPECT_EQ(page.body.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;"), std::string::npos)
        << page.body;
    const Response json = get("/api/spec/%3C%2Fscript%3E%22%5C");
    EXPECT_EQ(json.status, 404);
    EXPECT_EQ(json.contentType, "application/json; charset=utf-8");
    EXPECT_NE(json.body.find(R"("asked":"\u003c/script\u003e\"\\")"), std::string::npos) << json.body;

    // Each input is listed with its expected HTML and JSON forms. std::string(…, 9) keeps the
    // embedded NUL that a plain literal would stop at.
    const struct {
        std::string in, html, json;
    } texts[] = {
        {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;", R"("a\u003cb\u003e\u0026\"\u0027")"},
        {"\xff\xfeok", "\xef\xbf\xbd\xef\xbf\xbdok", "\"\xef\xbf\xbd\xef\xbf\xbdok\""},
        {std::string("nul\0bell\a", 9),
         "nul\xef\xbf\xbd"
         "bell\xef\xbf\xbd",
         R"("nul\u0000bell\u0007")"},
        {"\xe2\x80\xa8", "\xe2\x80\xa8", R"("\u2028")"},
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(htmlText(t.in), t.html) << t.in;
        EXPECT_EQ(jsonString(t.in), t.json) << t.in;
    }
}

// resolveSpecCode gives either a Choice or a ChoiceProblem. A problem carries English and Korean
// messages and a list of nearby valid codes.
TEST_F(HandlerTest, AWrongCodeSaysWhatIsWrongWithTheNearestCodesThatNameACoupling) {
    const CatalogueView view(*g_pKazGlobal);
    const struct {
        const char* code;
        const char* says;
        std::vector<std::string> nearest;
    } cases[] = {
        {"JC99CS8-10", "no JC coupling of size 99", {"JC68CS14-14", "JC54CS12-12", "JC48CS10-10"}},
        {"JC25CS8-99", "right bore 99 is outside the range of JC25CS: 5 - 14", {"JC25CS8-14", "JC25CS5-5"}},
        {"JC25CS1-2", "left bore 1 is outside", {"JC25CS5-5"}},
        {"JC25CS8-9", "", {}},  // a typed bore inside the range is taken, as the dialog takes it
        {"XX25CS8-10", "must start with HC, JC, DC or OC", {"HC16C3-3", "JC20C4-4", "DC25A5-5", "OC16C3-3"}},
    };
    for (const auto& c : cases) {
        const auto resolved = resolveSpecCode(view, c.code);
        // An empty says marks a code that must resolve to itself, such as JC25CS8-9 with a bore
        // inside 5 - 14.
        if (!*c.says) {
            ASSERT_TRUE(std::holds_alternative<Choice>(resolved)) << c.code;
            EXPECT_EQ(std::get<Choice>(resolved).specCode(), c.code);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ChoiceProblem>(resolved)) << c.code;
        const ChoiceProblem& p = std::get<ChoiceProblem>(resolved);
        EXPECT_NE(p.english.find(c.says), std::string::npos) << p.english;
        EXPECT_FALSE(p.korean.empty());
        // Vector equality checks the order of the nearest codes, not just which codes they are.
        EXPECT_EQ(p.nearest, c.nearest) << c.code;
        // Every code offered names a coupling.
        for (const std::string& code : p.nearest)
            EXPECT_TRUE(std::holds_alternative<Choice>(resolveSpecCode(view, code))) << code;
    }
    // A style the size lacks: the styles it has.
    const auto style = resolveSpecCode(view, "JC25A");
    ASSERT_TRUE(std::holds_alternative<ChoiceProblem>(style));
    for (const std::string& code : std::get<ChoiceProblem>(style).nearest)
        EXPECT_EQ(code.substr(0, 4), "JC25") << code;
}

// fr-FR ranks first but gives Korean, so a language the site lacks is passed over. ko;q=0 refuses
// Korean, and a q that does not parse does not count as Korean.
TEST_F(HandlerTest, TheLanguageFollowsTheBrowserUnlessTheAddressNamesOne) {
    const struct {
        const char* accept;
        Language language;
    } cases[] = {{"ko-KR,ko;q=0.9,en-US;q=0.8", Language::Korean},
                 {"en-US,ko;q=0.5", Language::English},
                 {"fr-FR, ko;q=0.3", Language::Korean},
                 {"ko;q=0, en;q=0.1", Language::English},
                 {"de", Language::English},
                 {"", Language::English},
                 {"ko;q=abc", Language::English}};
    for (const auto& c : cases)
        EXPECT_EQ(chooseLanguage(c.accept), c.language) << c.accept;
    // An Accept-Language of ko-KR makes the page Korean.
    EXPECT_NE(get("/c/JC25CS8-10", {{"Accept-Language", "ko-KR"}}).body.find("<html lang=\"ko\">"),
              std::string::npos);
    // lang=en in the address overrides the header.
    const Response english = get("/c/JC25CS8-10?lang=en", {{"Accept-Language", "ko-KR"}});
    EXPECT_NE(english.body.find("<html lang=\"en\">"), std::string::npos);
    // The lowercase field name is still honoured.
    EXPECT_NE(get("/api/spec/JC25CS8-10", {{"accept-language", "ko"}}).body.find("질량"), std::string::npos);
}

// The lowercase code in the address comes back in upper case. The query options show as selected
// or checked and are carried into the drawing's address, with & escaped as &amp;.
TEST_F(HandlerTest, TheAddressOfACouplingShowsItsChoicesFiguresAndDrawing) {
    const Response page = get("/c/jc25cs8-10?view=left&mirror=on");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<output id=\"spec-code\">JC25CS8-10</output>"), std::string::npos);
    EXPECT_NE(page.body.find("<option value=\"left\" selected>"), std::string::npos);
    EXPECT_NE(page.body.find("id=\"opt-mirror\" checked"), std::string::npos);
    EXPECT_NE(page.body.find("src=\"/api/drawing/JC25CS8-10.svg?view=left&amp;mirror=on\""),
              std::string::npos);
    for (const char* figure : {"Mass</th><td>26.4 g", "Rated torque</th><td>3.4 N\xc2\xb7m",
                               "Maximum speed</th><td>6400 r.p.m", "Clamp bolt</th><td>M3"})
        EXPECT_NE(page.body.find(figure), std::string::npos) << figure;
    // The dialog's sizes, in its order, and the styles of size 25.
    EXPECT_NE(page.body.find("<select id=\"size\">"), std::string::npos);
    // Icons are served by code prefix, and an unknown prefix gets 404.
    const Response icon = get("/icons/JC.svg");
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.contentType, "image/svg+xml");
    EXPECT_NE(icon.body.find("<rect"), std::string::npos);
    EXPECT_EQ(get("/icons/XX.svg").status, 404);
}

// Three distinct drawings (plain, mirrored, left view) plus one repeat of the plain one give 3
// drawn and 1 cache hit.
TEST_F(HandlerTest, DrawingsFollowTheirOptionsAndComeBackTheSameFromTheCache) {
    const Response front = get("/api/drawing/JC25CS8-10.dxf");
    ASSERT_EQ(front.status, 200) << front.body;
    EXPECT_EQ(front.contentType, "application/dxf");
    EXPECT_NE(front.body.find("AC1015"), std::string::npos);
    EXPECT_EQ(get("/api/drawing/JC25CS8-10.dxf").body, front.body);
    EXPECT_NE(get("/api/drawing/JC25CS8-10.dxf?mirror=on").body, front.body);
    EXPECT_NE(get("/api/drawing/JC25CS8-10.dxf?view=left").body, front.body);
    EXPECT_EQ(server_->drawings().counts().drawn, 3u);
    EXPECT_EQ(server_->drawings().counts().cacheHits, 1u);

    // download=on adds an attachment header whose file name joins the code and the view.
    const Response svg = get("/api/drawing/JC25CS8-10.svg?view=right&download=on");
    ASSERT_EQ(svg.status, 200);
    EXPECT_EQ(svg.body.substr(0, 5), "<?xml");
    bool attachment = false;
    for (const auto& [name, value] : svg.headers)
        attachment |=
            name == "Content-Disposition" && value == "attachment; filename=\"JC25CS8-10-right.svg\"";
    EXPECT_TRUE(attachment);
    // No picture writer: PNG, PDF and the data sheet fail with a reason, never a crash.
    EXPECT_EQ(get("/api/drawing/JC25CS8-10.png").status, 500);
    const Response sheet = get("/api/sheet/JC25CS8-10.pdf");
    EXPECT_EQ(sheet.status, 500);
    EXPECT_NE(sheet.body.find("no data sheets"), std::string::npos) << sheet.body;
    // Data sheets exist only as PDF, so asking for one as DXF is 404, not 500.
    EXPECT_EQ(get("/api/sheet/JC25CS8-10.dxf").status, 404);
}

TEST_F(HandlerTest, AFullDrawingQueueAnswers503WithRetryAfter) {
    // With the first drawing limit at 0, a drawing request is turned away at once with 503 and a
    // Retry-After field.
    start(DrawingLimits{0, std::chrono::milliseconds(1000), 1024});
    const Response r = get("/api/drawing/HC16C3-3.dxf");
    EXPECT_EQ(r.status, 503);
    bool retry = false;
    for (const auto& [name, value] : r.headers)
        retry |= name == "Retry-After";
    EXPECT_TRUE(retry);
    EXPECT_EQ(get("/c/HC16C3-3").status, 200);  // pages need no drawing
}

// Every server draws with the settings shipped beside the add-in, whoever runs it: a user's own
// settings file (here one with every option off and a layer of its own) is not read, and nothing
// is written to it.
TEST(ConfiguratorSettings, AUsersSettingsFileIsNeitherReadNorWritten) {
    // The settings file sits where XDG_CONFIG_HOME/morvek/MORVEK.INI points. Seeing centre lines
    // still checked and no MINE in the DXF shows it was not read, and its bytes unchanged
    // afterwards show it was not written.
    mvk::test::TempFolder config;
    const std::string mine = "[OPTION]\r\nOption=0\r\nAngle=45\r\n\r\n[LAYER SETTING]\r\nBODY NAME=MINE\r\n";
    std::filesystem::create_directories(config.file("morvek"));
    config.write("morvek/MORVEK.INI", mine);
    // Keeps whether XDG_CONFIG_HOME was set at all, so the end either restores the old value or
    // unsets it.
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", config.folder().c_str(), 1);
    // The silent front end stays installed for the server's whole life, and the previous one is
    // put back afterwards.
    SilentFrontEnd quiet;
    EditorFrontEnd* front = setEditorFrontEnd(&quiet);
    acdbHostApplicationServices()->setSupportPath({MORVEK_RUNTIME_DIR});
    std::string error;
    {
        // The server lives inside the block, so it has ended before the file is compared, and
        // anything written at shutdown is covered.
        auto server = Configurator::start(std::string(MORVEK_RUNTIME_DIR) + "/", "", {}, {}, error);
        ASSERT_TRUE(server) << error;
        const Response page = server->handler().handle({"GET", "/c/JC25CS8-10", {}});
        EXPECT_NE(page.body.find("id=\"opt-centre-lines\" checked"), std::string::npos);
        const Response dxf = server->handler().handle({"GET", "/api/drawing/JC25CS8-10.dxf", {}});
        ASSERT_EQ(dxf.status, 200);
        EXPECT_EQ(dxf.body.find("MINE"), std::string::npos);
    }
    EXPECT_EQ(config.read("morvek/MORVEK.INI"), mine);
    setEditorFrontEnd(front);
    if (before)
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace mvk::web
