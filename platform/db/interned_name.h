// A layer or linetype name as an entity holds it: one pointer to a text shared by every entity of
// the process that names the same thing. A drawing has a handful of layers and linetypes and
// hundreds of thousands of entities; two strings in each entity were a third of its size.
#pragma once

#include <string>
#include <string_view>

namespace mvk::db {

class InternedName {
public:
    // The text stays for the life of the process: names are few (those of the drawings' tables),
    // and an entity, a copy of it or an undo record may hold one long after its drawing is gone.
    explicit InternedName(std::string_view text);

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    bool operator==(const InternedName& other) const { return text_ == other.text_; }

private:
    const std::string* text_;
};

}  // namespace mvk::db
