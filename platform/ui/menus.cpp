/*
 * Turns a menu source file into a MenuGroupSource and keeps loaded groups for the host's menu bar.
 * readMenuSource reads the file under a size cap, parseMenuSource decodes it to UTF-8, and Parser
 * walks it line by line, keeping only the group name and the pull-down sections with their nested
 * items. HostMenus is one shared instance holding the host's own titles, the loaded groups and the
 * pull-downs placed on the bar, and it calls its listener after each change. splitMenuMacro turns
 * an item's macro into the lines it types.
 */
#include "platform/ui/menus.h"

#include <algorithm>

#include "platform/win/codepage.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk::ui {

namespace {

// A menu line's blanks: blanks and tabs, and at its end also the carriage return of a Windows
// line end.
std::string_view Trim(std::string_view text) {
    return trimEnd(trimStart(text, " \t"), " \t\r");
}

// One Parser reads one text; path_ and continuing_ point at items inside the group being built, so
// they mean something only during parse.
class Parser {
public:
    Parser(std::string_view text, const std::string& fileName) : text_(text), file_(fileName) {}

    std::optional<MenuGroupSource> parse(std::string& error) {
        MenuGroupSource group;
        group.file = file_;
        std::size_t at = 0;
        std::string pending;  // a macro continued with "+" at the end of its line
        // A text ending in '\n' gives no empty last line, since at then equals the size.
        while (at < text_.size()) {
            ++line_;
            std::size_t end = text_.find('\n', at);
            if (end == std::string_view::npos)
                end = text_.size();
            std::string_view raw = text_.substr(at, end - at);
            at = end + 1;
            // The limit counts the raw line, carriage return and blanks included.
            if (raw.size() > kMaxMenuLineBytes)
                return fail(error, "the line is longer than " + std::to_string(kMaxMenuLineBytes) + " bytes");
            if (raw.find('\0') != std::string_view::npos)
                return fail(error, "the line holds a NUL byte");
            std::string_view line = Trim(raw);
            // A continued macro takes the next line's trimmed text whole: "[Line]_line+" then
            // "_circle" gives "_line_circle". A blank line adds nothing and ends it, since the '+'
            // was already removed.
            if (continuing_) {
                continuing_->macro += std::string(line);
                if (!endsContinued(*continuing_))
                    continuing_ = nullptr;
                continue;
            }
            if (line.empty() || line.substr(0, 2) == "//")
                continue;
            if (line.substr(0, 3) == "***") {
                if (!section(line.substr(3), group, error))
                    return std::nullopt;
                continue;
            }
            // Lines before the first ***POP are skipped here, so group.popups.back() below is
            // never asked of an empty list.
            if (!inPopup_)
                continue;  // other sections (buttons, accelerators, help strings) are not ours
            if (line.substr(0, 2) == "**") {
                PopupMenu& popup = group.popups.back();
                if (popup.alias.empty())
                    popup.alias = std::string(Trim(line.substr(2)));
                continue;
            }
            if (!item(line, group.popups.back(), error))
                return std::nullopt;
        }
        if (group.name.empty())
            return fail(error, "there is no ***MENUGROUP= line", false);
        if (depth_ > 0)
            return fail(error, "a submenu \"[->...]\" is not closed with \"[<-...]\"", false);
        for (const PopupMenu& popup : group.popups)
            if (popup.title.empty())
                return fail(error, "the menu " + popup.section + " has no title line", false);
        return group;
    }

private:
    // Returns nullopt so parse can return the result directly; the bool methods call it only for
    // the message and then return false.
    std::nullopt_t fail(std::string& error, const std::string& why, bool withLine = true) {
        error = file_ + (withLine ? " line " + std::to_string(line_) : std::string()) + ": " + why;
        return std::nullopt;
    }

    // Every section header, of any kind, closes open submenus and ends a continued macro, so
    // neither crosses into the next section.
    bool section(std::string_view name, MenuGroupSource& group, std::string& error) {
        closeSubmenus();
        inPopup_ = false;
        // The value after "MENUGROUP=" (ten characters) must be one word without quotes, and only
        // one such line may appear.
        if (startsWithNoCase(name, "MENUGROUP=")) {
            std::string_view value = Trim(name.substr(10));
            if (value.empty() || value.find_first_of(" \t\"") != std::string_view::npos) {
                fail(error, "the group name \"" + std::string(value) + "\" is not one word");
                return false;
            }
            if (!group.name.empty()) {
                fail(error, "a second ***MENUGROUP= line");
                return false;
            }
            group.name = std::string(value);
            return true;
        }
        // Example: "***POP12" makes a section named "POP12"; "***POP12345" (five digits) and
        // "***POPUP" are refused.
        if (startsWithNoCase(name, "POP")) {
            std::string_view number = Trim(name.substr(3));
            if (number.empty() ||
                !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                number.size() > 4) {
                fail(error,
                     "\"***" + std::string(name) + "\" is not a pull-down section (***POP1 to ***POP9999)");
                return false;
            }
            if (group.name.empty()) {
                fail(error, "a menu comes before the ***MENUGROUP= line");
                return false;
            }
            PopupMenu popup;
            popup.section = "POP" + std::string(number);
            group.popups.push_back(std::move(popup));
            inPopup_ = true;
            return true;
        }
        // Any other section kind ends the pull-down section, so its lines are skipped until the
        // next ***POP.
        return true;  // a section this reader leaves alone
    }

    bool item(std::string_view line, PopupMenu& popup, std::string& error) {
        std::size_t open = line.find('[');
        if (open == std::string_view::npos) {
            fail(error, "a menu line needs its label in [brackets]");
            return false;
        }
        std::size_t close = line.find(']', open);
        if (close == std::string_view::npos) {
            fail(error, "the label has no closing \"]\"");
            return false;
        }
        MenuItem entry;
        entry.tag = std::string(Trim(line.substr(0, open)));
        if (entry.tag.find_first_of(" \t") != std::string::npos) {
            fail(error, "text before the label must be one name");
            return false;
        }
        std::string label(line.substr(open + 1, close - open - 1));
        entry.macro = std::string(Trim(line.substr(close + 1)));
        // The first bracketed line of a section is its title; its macro and arrows are not used.
        if (popup.title.empty()) {
            popup.title = label;
            return true;
        }
        bool opens = false, closes = false;
        // With one "<-", the item is added to the open submenu as its last item and the level is
        // then left.
        if (label.rfind("->", 0) == 0) {
            opens = true;
            label.erase(0, 2);
        } else if (label.rfind("<-", 0) == 0) {
            closes = true;
            label.erase(0, 2);
            while (label.rfind("<-", 0) == 0) {  // "[<-<-label]" closes two levels
                label.erase(0, 2);
                if (depth_ > 0)
                    leave();
            }
        }
        // The "~" comes after any arrow, so "[->~Draw]" opens a greyed submenu labelled "Draw".
        if (label.rfind("~", 0) == 0) {
            entry.grayed = true;
            label.erase(0, 1);
        }
        // A label of exactly "--" is a separator; it is still stored as an item.
        entry.separator = label == "--";
        entry.label = label;
        // Items go into the innermost open submenu, or else into the section's top level.
        std::vector<MenuItem>& into = depth_ > 0 ? path_.back()->items : popup.items;
        into.push_back(std::move(entry));
        MenuItem* added = &into.back();
        // Checked after the push so that continuing_ points at the stored item, not the local
        // copy.
        if (endsContinued(*added))
            continuing_ = added;
        if (opens) {
            if (depth_ >= kMaxMenuDepth) {
                fail(error, "submenus nest deeper than " + std::to_string(kMaxMenuDepth) + " levels");
                return false;
            }
            // The pointer stays valid: nothing is added to `into` until this submenu is closed.
            path_.push_back(added);
            ++depth_;
        } else if (closes && depth_ > 0) {
            leave();
        }
        return true;
    }

    // Strips the trailing '+' as it reports it, so the mark never stays in the stored macro.
    static bool endsContinued(MenuItem& entry) {
        if (entry.macro.empty() || entry.macro.back() != '+')
            return false;
        entry.macro.pop_back();
        return true;
    }

    void leave() {
        path_.pop_back();
        --depth_;
    }
    void closeSubmenus() {
        path_.clear();
        depth_ = 0;
        continuing_ = nullptr;
    }

    // A view into the text parseMenuSource decoded; the Parser lives only within that call.
    std::string_view text_;
    std::string file_;
    int line_ = 0;
    bool inPopup_ = false;
    int depth_ = 0;
    std::vector<MenuItem*> path_;
    MenuItem* continuing_ = nullptr;
};

}  // namespace

// Drops each '&' that marks a mnemonic and turns "&&" into one "&": "&File && Edit" shows "File &
// Edit"; a lone '&' at the end stays.
std::string shownLabel(std::string_view label) {
    std::string shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size() && label[i + 1] != '&')
            continue;
        if (label[i] == '&' && i + 1 < label.size())
            ++i;  // "&&" shows one "&"
        shown += label[i];
    }
    return shown;
}

std::string PopupMenu::name() const {
    return shownLabel(title);
}

// The size is checked here too, since the bytes may come from other than readMenuSource.
std::optional<MenuGroupSource> parseMenuSource(std::string_view bytes, const std::string& fileName,
                                               std::string& error) {
    if (bytes.size() > kMaxMenuSourceBytes) {
        error = fileName + ": a menu file of more than " + std::to_string(kMaxMenuSourceBytes) + " bytes";
        return std::nullopt;
    }
    std::string text;
    // With a UTF-8 byte-order mark the rest is taken as it is; anything else, UTF-8 without the
    // mark included, goes through the code-page conversion.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = std::string(bytes.substr(3));
    } else if (auto converted = mvk::codePageToUtf8(bytes)) {
        text = std::move(*converted);
    } else {
        error =
            fileName + ": the file is neither in the Windows code page 949 nor UTF-8 with a byte-order mark";
        return std::nullopt;
    }
    return Parser(text, fileName).parse(error);
}

std::optional<MenuGroupSource> readMenuSource(const std::string& path, std::string& error) {
    mvk::WholeFile file = mvk::readWholeFile(path, kMaxMenuSourceBytes);
    switch (file.status) {
        case mvk::WholeFile::Status::Read:
            return parseMenuSource(file.bytes, path, error);
        case mvk::WholeFile::Status::Missing:
            error = path + ": no such file";
            break;
        case mvk::WholeFile::Status::TooLarge:
            error = path + ": a menu file of more than " + std::to_string(kMaxMenuSourceBytes) + " bytes";
            break;
        case mvk::WholeFile::Status::Failed:
            error = file.error;
            break;
    }
    return std::nullopt;
}

HostMenus& HostMenus::instance() {
    static HostMenus menus;
    return menus;
}

void HostMenus::setHostMenus(std::vector<std::string> titles) {
    hostMenus_ = std::move(titles);
    if (listener_)
        listener_();
}

// Group names must differ among loaded groups; the answer is the new group's index in groups_,
// which holds until reset.
std::optional<std::size_t> HostMenus::loadGroup(const std::string& path, std::string& error) {
    std::optional<MenuGroupSource> group = readMenuSource(path, error);
    if (!group)
        return std::nullopt;
    for (const MenuGroupSource& loaded : groups_) {
        if (loaded.name == group->name) {
            error = path + ": the menu group " + group->name + " is loaded already";
            return std::nullopt;
        }
    }
    groups_.push_back(std::move(*group));
    return groups_.size() - 1;
}

// The host's own titles stay; only loaded groups and the pull-downs placed from them go.
void HostMenus::reset() {
    groups_.clear();
    inserted_.clear();
    if (listener_)
        listener_();
}

std::vector<HostMenus::BarEntry> HostMenus::bar() const {
    std::vector<BarEntry> entries;
    for (const std::string& title : hostMenus_)
        entries.push_back({title, -1, -1});
    entries.insert(entries.end(), inserted_.begin(), inserted_.end());
    return entries;
}

// Bad indices and a pull-down already on the bar are ignored without a message.
void HostMenus::insertInBar(std::size_t group, std::size_t popup, std::size_t position) {
    if (group >= groups_.size() || popup >= groups_[group].popups.size())
        return;
    for (const BarEntry& entry : inserted_)
        if (entry.group == static_cast<int>(group) && entry.popup == static_cast<int>(popup))
            return;
    BarEntry entry{groups_[group].popups[popup].name(), static_cast<int>(group), static_cast<int>(popup)};
    // Position counts over the whole bar, but a placed pull-down never goes before the host's
    // titles: with 3 host titles and 2 placed, position 4 puts it between the two, 0 to 3 put it
    // first among the placed, 9 puts it last.
    std::size_t after = position > hostMenus_.size() ? position - hostMenus_.size() : 0;
    inserted_.insert(inserted_.begin() + static_cast<std::ptrdiff_t>(std::min(after, inserted_.size())),
                     entry);
    if (listener_)
        listener_();
}

// Host titles carry no items, so their indices give null; each path index goes one level deeper,
// {2, 0} being the first item in the third item's submenu.
const MenuItem* HostMenus::item(std::size_t barIndex, const std::vector<std::size_t>& path) const {
    if (barIndex < hostMenus_.size() || barIndex >= hostMenus_.size() + inserted_.size() || path.empty())
        return nullptr;
    const BarEntry& entry = inserted_[barIndex - hostMenus_.size()];
    const std::vector<MenuItem>* items =
        &groups_[static_cast<std::size_t>(entry.group)].popups[static_cast<std::size_t>(entry.popup)].items;
    const MenuItem* found = nullptr;
    for (std::size_t index : path) {
        if (index >= items->size())
            return nullptr;
        found = &(*items)[index];
        items = &found->items;
    }
    return found;
}

// Example: "^C^C_circle;\2" sets cancelFirst and gives the lines "circle", one with no value, and
// "2".
MacroInput splitMenuMacro(std::string_view macro) {
    MacroInput input;
    while (macro.size() >= 2 && (macro.substr(0, 2) == "^C" || macro.substr(0, 2) == "^c")) {
        input.cancelFirst = true;
        macro.remove_prefix(2);
    }
    std::string word;
    bool wordStarted = false;
    for (std::size_t i = 0; i < macro.size(); ++i) {
        char c = macro[i];
        // A ';' or a blank ends a line even when it is empty: "line;;" gives "line" and "".
        if (c == ';' || c == ' ') {
            input.lines.emplace_back(word);
            word.clear();
            wordStarted = false;
        } else if (c == '\\') {
            if (wordStarted)
                input.lines.emplace_back(word);
            word.clear();
            wordStarted = false;
            input.lines.emplace_back(std::nullopt);
        } else if (c == '_' && !wordStarted) {
            wordStarted = true;  // the language-neutral prefix of a name
        } else {
            word += c;
            wordStarted = true;
        }
    }
    // A last word without a closing ';' still becomes a line, but a macro ending in ';' adds no
    // empty line after it.
    if (wordStarted)
        input.lines.emplace_back(word);  // the end of a menu macro is Enter
    return input;
}

}  // namespace mvk::ui
