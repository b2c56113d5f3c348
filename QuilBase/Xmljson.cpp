// Xmljson: the JSON form of the clsXML tree, written and read.
//
// How the tree carries JSON:
//
//   | node             | JSON                                             |
//   |------------------|--------------------------------------------------|
//   | 7 xmlObject      | an object that is no key's value: [key:] { ... } |
//   | 1 xmlElement     | key: { ... }                                     |
//   | 8 xmlArray       | key: [ ... ], or an unnamed array                |
//   | 3 xmlText        | key: value                                       |
//   | 2 xmlEmpty       | an array item; its name is the value             |
//   | 0 xmlDocument    | nothing itself; its children                     |
//   | 4, 5, 6          | nothing, children included                       |
//
// A value is written in double quotes only when the node's quoted flag is set,
// so numbers and the literals true, false and null come back bare. Keys and
// values are escaped alike (JsonEscape: high bytes pair into one "\uXXXX"
// unit, as stored data expects). Nesting is written two tabs deeper per level.
//
// Reading turns line breaks between tokens into blanks and cuts the text with
// the library's lexer (delimiters ":{[,]}",
// double-quoted strings kept whole, backslash escapes) and walks the tokens
// recursively, at most kXmlMaxDepth levels deep. An unterminated string, an
// empty key, a bare word that is no number or literal, or too deep a nesting
// answers false; the nodes added before stay.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsxml.h"
#include "QuilBase/Stringtokens.h"

#include <memory>
#include <string_view>

namespace quilbase {

namespace {

bool IsBlankToken(std::string_view token) {
    for (char c : token)
        if (c != ' ') return false;
    return true;
}

clsString TokenAt(const clsCStrings& tokens, int index) {
    clsString token = tokens.ValueAt(index);
    token.Trim(' ');
    return token;
}

// Tabs become blanks, and so do CR and LF outside strings; the lexer trims
// blanks off every token. Strings are followed with their escapes, so a "\""
// inside one does not turn the rest of the text inside out.
void BlankLineBreaks(clsString& text) {
    char* b = text.Buffer();
    if (!b) return;
    bool inString = false;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = b[i];
        if (c == '\t') {
            b[i] = ' ';
        } else if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '\r' || c == '\n') {
            b[i] = ' ';
        }
    }
}

// A string token is whole when it ends with its closing quote; the lexer ends
// one cut short by the text's end with a NUL byte instead.
bool IsWholeString(const clsString& token) {
    return token.Length() >= 2 && token.Last() == '"';
}

// The text of a string token: quotes removed, escapes decoded.
clsString StringValue(const clsString& token) {
    clsString text(token);
    text.Unquote(true, 0);
    return JsonUnescape(text, false);
}

} // namespace

void clsXML::WriteJsonNode(clsCStrings& lines, const clsString& indent, bool compact,
                           const clsString& suffix) const {
    const clsString pad = compact ? clsString() : indent;
    const clsString key = name_.IsEmpty() ? clsString() : JsonEscape(name_, true) + ": ";
    const clsString value = JsonEscape(type_ == xmlEmpty ? name_ : text_, quoted_);

    clsString opening;
    switch (type_) {
    case xmlElement:
    case xmlObject:
        opening = key + "{";
        break;
    case xmlArray:
        opening = key + "[";
        break;
    case xmlText:
        opening = key + value + suffix;
        break;
    case xmlEmpty:
        opening = value + suffix;
        break;
    default:
        break;
    }
    if (!opening.IsEmpty()) lines.AddValue(pad + opening, 1);
    if (type_ == xmlElement || type_ == xmlObject || type_ == xmlArray)
        WriteChildren(lines, pad + clsString("\t"), compact, true);
    else if (type_ == xmlDocument)
        WriteChildren(lines, indent, compact, true);
    if (type_ == xmlElement || type_ == xmlObject)
        lines.AddValue(pad + "}" + suffix, 1);
    else if (type_ == xmlArray)
        lines.AddValue(pad + "]" + suffix, 1);
}

bool clsXML::SaveJson(const clsString& path, bool overwrite) {
    clsString text = ToJsonText(clsString(), false);
    return !text.IsEmpty() && text.SaveToFile(path, overwrite);
}

bool clsXML::ParseJson(const clsString& text) {
    clsString json(text);
    BlankLineBreaks(json);
    json.Trim(' ');
    const char first = json.First();
    const int last = json.Last();
    if (!((first == '{' && last == '}') || (first == '[' && last == ']'))) return false;

    clsCStrings tokens;
    Tokenize(
        json, ":{[,]}",
        [&tokens](std::string_view token) {
            if (!IsBlankToken(token)) tokens.AddValue(clsString(token), 1);
        },
        true, '"', '"', '\\');
    int position = 0;
    return ParseJsonTokens(tokens, position);
}

bool clsXML::ParseJsonTokens(const clsCStrings& tokens, int& position) {
    return ReadJsonTokens(tokens, position, 0);
}

bool clsXML::ReadJsonTokens(const clsCStrings& tokens, int& position, int depth) {
    if (depth > kXmlMaxDepth || position < 0) return false;
    const bool inArray = type_ == xmlArray;
    const int count = tokens.Count();
    while (position < count) {
        const clsString token = TokenAt(tokens, position++);
        if (token == "{") {
            clsXML* object = AddChild(xmlObject, clsString());
            if (!object || !object->ReadJsonTokens(tokens, position, depth + 1)) return false;
            continue;
        }
        if (token == "[") {
            // Arrays are kept without key and without parent link.
            auto array = std::make_unique<clsXML>(xmlArray, nullptr, clsString());
            if (children_.Add(static_cast<const clsString*>(nullptr), array.get()) < 0)
                return false;
            if (!array.release()->ReadJsonTokens(tokens, position, depth + 1)) return false;
            continue;
        }
        if (token == "]" || token == "}") return true;
        if (token == ",") continue;

        const bool quoted = token.First() == '"';
        if (quoted && !IsWholeString(token)) return false;
        if (!quoted && !inArray) {
            // A bare value where a key belongs.
            if (token.IsEmpty()) continue;
            if (!IsAsciiDigit(token.First()) && token != "null" && token != "true" &&
                token != "false")
                return false;
            auto bare = std::make_unique<clsXML>(xmlDocument, nullptr, clsString());
            bare->text_ = token;
            if (children_.Add(clsString("_object_"), bare.get()) < 0) return false;
            bare.release();
            continue;
        }

        clsXML* element = AddElement(StringValue(token));
        if (!element) return false;
        const clsString next = position < count ? TokenAt(tokens, position++) : clsString();
        if (next == ":") {
            if (position >= count) return false; // a key without a value
            const clsString value = TokenAt(tokens, position++);
            if (value == "[") {
                element->type_ = xmlArray;
                if (!element->ReadJsonTokens(tokens, position, depth + 1)) return false;
            } else if (value == "{") {
                if (!element->ReadJsonTokens(tokens, position, depth + 1)) return false;
            } else {
                const bool valueQuoted = value.First() == '"';
                if (valueQuoted && !IsWholeString(value)) return false;
                element->type_ = xmlText;
                element->text_ = StringValue(value);
                element->quoted_ = valueQuoted;
            }
            continue;
        }
        if (inArray) {
            element->type_ = xmlEmpty;
            element->quoted_ = quoted;
            if (next != ",") return true;
            continue;
        }
        element->type_ = xmlText;
        element->text_ = element->name_;
        element->name_.Clear();
        element->quoted_ = quoted;
        return true;
    }
    return true;
}

bool clsXML::LoadJson(const clsString& path) {
    clsString content;
    content.LoadFromFile(path);
    return ParseJson(content);
}

} // namespace quilbase
