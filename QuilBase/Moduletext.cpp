// Moduletext: one forward scan over the module text with a stack of open
// element names; every item is written as soon as it is read.
#include "QuilBase/Moduletext.h"

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Stringtokens.h"

#include <cstdint>

namespace quilbase {

namespace {

// Index of the next TAB from pos, or the end of the text.
int ItemEnd(const clsString& text, int pos) {
    // Only a TAB ends an item, so a line break inside a value stays part of that value.
    const int tab = text.Find('\t', pos);
    return tab < 0 ? text.Length() : tab;
}

// Font style bits, in the order their names are written.
struct StyleBit {
    std::uint32_t bit;
    const char* name;
};
constexpr StyleBit kFontStyles[] = {
    {0x10000, "BOLD"},
    {0x20000, "ITALIC"},
    {0x40000, "UNDERLINED"},
    {0x2, "STRIKEOUT"},
};

// Colours and styles are 32-bit values, as the print engine keeps them.
std::uint32_t UnsignedValue(const clsString& value) {
    return static_cast<std::uint32_t>(value.ToUInt64(10, false));
}

// Bits without a name in the table are ignored: 196608 is 0x30000 and gives "BOLD|ITALIC".
clsString StyleNames(const clsString& value) {
    const std::uint32_t bits = UnsignedValue(value);
    clsString names;
    for (const StyleBit& style : kFontStyles)
        if (bits & style.bit) names.AppendWithSeparator(style.name, "|");
    return names;
}

// The fixed width keeps the leading zeros: 16 becomes "#00000010".
clsString ColorText(const clsString& value) {
    clsString digits;
    digits.SetUInt64(UnsignedValue(value), false, 16, 8);
    return "#" + digits;
}

void CloseElement(clsString& out, const clsString& name) {
    if (name.IsEmpty()) return;
    out += "</";
    out += name;
    out += '>';
}

} // namespace

// The first character of an item picks the branch. Each branch moves pos forward, at least to the
// TAB that ends the item, and the separator test at the top of the loop then steps over it.
bool ModuleTextToXml(clsString& text) {
    const clsString source(text);
    const int n = source.Length();
    const char* s = source.c_str();
    clsString out;
    // Holds the element names as written to the XML, not as read, so that the closing tags match:
    // "Module", "Style" or "Parameters" where the source had another name.
    clsCStrings open;
    bool starred = false;

    int pos = 0;
    while (pos < n) {
        const char c = s[pos];
        if (c == '\t' || c == '\n' || c == '\r') {
            ++pos;
            continue;
        }
        if (c == '}') {
            // With Styles open, "*A", "*B" and "}" close A when B starts, then B and Styles
            // together at the brace. The count test makes a surplus "}" harmless to the stack.
            for (int k = starred ? 2 : 1; k > 0 && open.Count() > 0; --k)
                CloseElement(out, open.PopValue());
            starred = false;
            ++pos;
            continue;
        }
        if (c == '{' || c == '*') {
            if (c == '*') {
                if (starred && open.Count() > 0) CloseElement(out, open.PopValue());
                starred = true;
            }
            const int end = ItemEnd(source, pos + 1);
            clsString name = SubString(source, pos + 1, end - pos - 1);
            pos = end;
            if (name.IsEmpty()) continue;
            if (name == "Variables") name = "Parameters";
            // The outermost group and the children of "Styles" have free names, so the name goes
            // into an attribute and a fixed element name onto the stack.
            if (open.Count() == 0 || open.LastValue().Compare("Styles", false) == 0) {
                const char* element = open.Count() == 0 ? "Module" : "Style";
                out += "<";
                out += element;
                out += " Name=";
                out += Quote(name, '"');
                out += '>';
                open.AddValue(element, 1);
            } else {
                out += '<';
                out += name;
                out += '>';
                open.AddValue(name, 1);
            }
            continue;
        }

        // A property: the key runs to the next "=", the value to the next TAB.
        const int equals = source.Find('=', pos);
        clsString key;
        clsString value;
        // With no "=" left, the whole remaining text becomes one key with an empty value and the
        // scan ends.
        if (equals < 0) {
            key = SubString(source, pos, n - pos);
            pos = n;
        } else {
            key = SubString(source, pos, equals - pos);
            const int end = ItemEnd(source, equals + 1);
            value = SubString(source, equals + 1, end - equals - 1);
            pos = end;
        }
        const clsString group = open.LastValue();
        // Must come before the tests on key below: inside Font, "FontStyle" has to be cut to
        // "Style" to be recognised as a style.
        if (!group.IsEmpty() && key.StartsWith(group, false)) key.DropLeft(group.Length());
        // Replaced before the style and colour conversions, which therefore work on "-1".
        if (value == "-2147483648") value = "-1";
        if (group.Compare("Font", false) == 0 && key.Compare("Style", false) == 0)
            value = StyleNames(value);
        else if (key.Compare("Color", false) == 0)
            value = ColorText(value);
        out += '<';
        out += key;
        out += '>';
        out += XmlEscape(value);
        out += "</";
        out += key;
        out += '>';
    }
    // Taken before the loop below empties the stack, or the result would be true for cut-off text
    // as well.
    const bool closed = open.Count() == 0;
    while (open.Count() > 0)
        CloseElement(out, open.PopValue());
    text = out;
    return closed;
}

} // namespace quilbase
