// Xmldefinitions: the form text of component definitions imported into a
// clsXML tree, and the "?vk" definition directives that the XML reader obeys.
//
// Form text as imported:
//
//   | form text                          | tree                                  |
//   |------------------------------------|---------------------------------------|
//   | object Name: Class  (or inherited) | element Class, "Name" = Name          |
//   |                                    | (inherited also "Inherited" = "true") |
//   | item (inside a collection)         | element <collection>.item             |
//   | end  /  end>                       | closes the object / also its collection |
//   | Key = 'text'  or  Key = [set]      | text element Key, inside XML-escaped  |
//   | Key = other                        | text element Key, value as written    |
//   | Key = ( 'a' 'b' )                  | Key, "dfm_array" = "true", items      |
//   | Key = < item ... end >             | Key holding one element per item      |
//   | Key = { hex lines }                | Key, "dfm_data" = "true", data lines  |
//
// A list "( ... )" or collection "< ... >" that closes on its own line adds
// its element without making it current, so the "end" lines that follow
// still close the objects they belong to. Objects nest at most kXmlMaxDepth
// deep; the import stops there.
//
// Directives (attributes of "<?vk ...?>", each value's first "|" piece P):
//   class="path:attr=value"  apply the class node found from the root;
//   dfm="file|Table"          add a "field" element per data field of Table;
//   merge="file"              merge the file's inner content on "id";
//   include="file" (or any)   read the file's inner content in place of the
//                             open element's children.
// Files are looked for in the reader's folders (then as named); definition
// files may read one another at most kXmlMaxFileNesting deep. A reader given
// no folder list reads no files: those directives fail.
//
// The form-file cache is process-wide and unlocked: definition documents are
// read by one thread at a time. Cached forms are never reloaded in a run.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clstsafeoutput.h"
#include "QuilBase/Clsxml.h"
#include "QuilBase/Paths.h"

#include <memory>
#include <utility>
#include <vector>

namespace quilbase {

namespace {

// One single quote off each end, where there is one.
void StripOuterQuotes(clsString& text) {
    if (text.First() == '\'') text.DropLeft(1);
    if (text.Last() == '\'') text.DropRight(1);
}

// Forms imported for "dfm" directives, by the path they were found at.
clsCollection<clsXML, clsString>& FormCache() {
    static clsCollection<clsXML, clsString> cache(true);
    return cache;
}

// "TIntegerField" gives "integer"; autoinc and bcd map to the archive's types.
clsString FieldType(const clsString& className) {
    clsString type = Replace(className, "Field", "");
    type.DropLeft(1);
    type = LowerCase(type);
    if (type == "autoinc") return clsString("integer");
    if (type == "bcd") return clsString("currency");
    return type;
}

// The inside of a file's outer element: after its first ">", before its last
// "<"; empty when either is missing.
clsString InnerContent(const clsString& content) {
    const int first = content.Find('>');
    int last = content.Length() - 1;
    while (last >= 0 && content[last] != '<')
        --last;
    if (first < 0 || last < 0 || last <= first) return clsString();
    return SubString(content, first + 1, last - first - 1);
}

} // namespace

void DecodeFormCharCodes(clsString& text) {
    static const clsString kRunStart("'#");
    int from = 0;
    while (true) {
        const int at = text.Find(kRunStart, from);
        if (at < 0) return;
        const int close = text.Find('\'', at + 2);
        if (close < 0) return;
        unsigned value = 0; // only the low byte is kept
        for (int i = at + 2; i < close && IsAsciiDigit(text[i]); ++i)
            value = (value * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFF;
        const clsString run = SubString(text, at, close - at + 1);
        const char code[2] = {static_cast<char>(value), 0};
        clsString replacement;
        replacement.Assign(code, 1);
        text.Replace(run, replacement);
        // Nothing before the run holds "'#", but the new character may form
        // one with the byte before it. Every pass shortens the text.
        from = at > 0 ? at - 1 : 0;
    }
}

int clsXML::ImportFormText(const clsString& path) {
    clsCStrings lines;
    if (!lines.LoadFromFile(path)) return -1;

    clsXML* current = nullptr;                   // none: the node itself
    std::vector<std::pair<clsXML*, bool>> stack; // enclosing element, inside a list
    auto target = [&]() { return current ? current : this; };
    auto push = [&](clsXML* next, bool list) {
        stack.emplace_back(current, list);
        current = next;
    };
    auto pop = [&]() {
        if (stack.empty()) {
            current = nullptr;
            return;
        }
        current = stack.back().first;
        stack.pop_back();
    };

    const int count = lines.Count();
    for (int i = 0; i < count; ++i) {
        clsString line = lines.ValueAt(i);
        line.TrimBlanks(true);
        DecodeFormCharCodes(line);

        if (!stack.empty() && stack.back().second) {
            // A string of the list, continued over lines ending with "+".
            while (line.Last() == '+') {
                line.DropRight(1);
                line.TrimRight(' ');
                StripOuterQuotes(line);
                if (i + 1 >= count) break;
                clsString next = lines.ValueAt(++i);
                next.TrimBlanks(true);
                next.TrimLeft('\'');
                line += next;
            }
            const bool ended = line.Last() == ')';
            if (ended) {
                line.DropRight(1);
                line.TrimRight(' ');
            }
            StripOuterQuotes(line);
            DecodeFormCharCodes(line);
            target()->AddTextElement("item", line);
            if (ended) pop();
            continue;
        }

        clsString word = GetFirstToken(line, ' ');
        const int wordLength = word.Length();
        if (word.Last() == '>') {
            pop();
            word.DropRight(1);
        }
        const bool inherited = word.Compare("inherited", false) == 0;
        if (word.Compare("object", false) == 0 || inherited || word.Compare("item", false) == 0) {
            if (static_cast<int>(stack.size()) >= kXmlMaxDepth) break;
            const clsString rest = SubString(line, wordLength);
            const int colon = rest.Find(':');
            clsString objectName = colon >= 0 ? Left(rest, colon) : rest;
            clsString className = colon >= 0 ? SubString(rest, colon + 1) : clsString();
            objectName.Trim(' ');
            className.Trim(' ');
            if (className.IsEmpty() && current) className = current->name_ + ".item";
            clsXML* element = className.IsEmpty() ? nullptr : target()->AddElement(className);
            if (element) {
                if (!objectName.IsEmpty()) element->SetAttribute("Name", objectName);
                if (inherited) element->SetAttribute("Inherited", "true");
            }
            // Without an element the lines up to its "end" go to the node itself.
            push(element, false);
            continue;
        }
        if (word.Compare("end", false) == 0) {
            pop();
            continue;
        }
        const int equals = line.Find('=');
        if (equals < 0) continue;

        clsString value = SubString(line, equals + 1);
        value.TrimBlanks(true);
        const char first = value.First();
        if (first == '\'' || first == '[') {
            clsString inside = SubString(value, 1, value.Length() - 2);
            target()->AddTextElement(word, XmlEscape(inside));
        } else if (first == '(' || first == '<') {
            clsXML* element = target()->AddElement(word);
            if (element && first == '(') element->SetAttribute("dfm_array", "true");
            const bool closedHere =
                value.Length() > 1 && value.Last() == (first == '(' ? ')' : '>');
            if (element && !closedHere) {
                if (static_cast<int>(stack.size()) >= kXmlMaxDepth) break;
                push(element, first == '(');
            }
        } else if (first == '{') {
            clsXML* element = target()->AddElement(word);
            if (element) element->SetAttribute("dfm_data", "true");
            if (value.Length() > 1 && value.Last() == '}') {
                // A block closed on its own line: its content is the one data line.
                clsString data = SubString(value, 1, value.Length() - 2);
                data.Trim(' ');
                if (element && !data.IsEmpty()) element->AddTextElement("data", data);
                continue;
            }
            while (i + 1 < count) {
                clsString data = lines.ValueAt(++i);
                data.TrimBlanks(true);
                DecodeFormCharCodes(data);
                const bool last = data.Last() == '}';
                if (last) data.DropRight(1);
                if (element) element->AddTextElement("data", data);
                if (last) break;
            }
        } else {
            target()->AddTextElement(word, value);
        }
    }
    return -1;
}

bool clsXML::RunDirective(const clsString& body, clsXML* target, const clsCStrings* folders,
                          int nesting, int offset, int maxDepth, bool& replaced) {
    clsStrings pairs;
    ParseXmlAttributes(body, pairs);
    for (int k = 0; k < pairs.Count(); ++k) {
        const auto* pair = pairs.NodeAt(k);
        if (!pair || !pair->key || !pair->value) continue;
        const clsString& key = *pair->key;
        if (key == "?") continue; // left by the closing "?>"
        const clsString piece = GetFirstToken(*pair->value, '|');

        if (key.Compare("class", false) == 0) {
            const int colon = piece.Find(':');
            const clsString path = colon >= 0 ? Left(piece, colon) : piece;
            const clsString rest = colon >= 0 ? SubString(piece, colon + 1) : clsString();
            const int equals = rest.Find('=');
            const clsString attribute = equals >= 0 ? Left(rest, equals) : rest;
            const clsString value = equals >= 0 ? SubString(rest, equals + 1) : clsString();
            const clsXML* classNode = Root()->FindPath(path, attribute, value);
            if (!classNode) {
                gTSafeOutput.Write(
                    "** class not found at " + clsString().SetInt(offset) + ": " + piece, true);
                return false;
            }
            target->ApplyClass(*classNode, attribute);
            continue;
        }

        // Text read without a folder list is not a definition document: it
        // may come from outside and must not pull local files in.
        if (!folders || nesting >= kXmlMaxFileNesting) return false;
        const clsString file = FindFileInDirs(piece, folders, true);
        if (file.IsEmpty()) return false;

        if (key.Compare("dfm", false) == 0) {
            int pos = 0;
            GetToken(*pair->value, '|', pos);
            const clsString table = pos >= 0 ? GetToken(*pair->value, '|', pos) : clsString();
            clsXML* form = FormCache().Get(file);
            if (!form) {
                clsString content;
                if (content.LoadFromFile(file) <= 0) return false;
                auto imported = std::make_unique<clsXML>();
                imported->ImportFormText(file);
                if (FormCache().Add(file, imported.get()) < 0) return false;
                form = imported.release();
            }
            clsXML* tableNode = form->FindByAttribute("name", table, "TTable", false);
            if (!tableNode) continue;
            clsXMLCollection names;
            tableNode->FindAll("FieldName", names, clsString::kMatchEqual);
            for (int i = 0; i < names.Count(); ++i) {
                const clsXML* nameNode = names.Get(i);
                const clsXML* field = nameNode ? nameNode->parent_ : nullptr;
                if (!field) continue;
                if (field->ChildText("Calculated") == "True") continue;
                if (!(field->ChildText("FieldKind") == "fkData")) continue;
                clsString fieldName = nameNode->text_;
                if (fieldName.StartsWith("Id")) fieldName[0] = 'i';
                clsXML* element = target->AddElement("field");
                if (!element) continue;
                element->SetAttribute("id", fieldName);
                element->SetAttribute("type", FieldType(field->name_));
            }
            continue;
        }

        clsString content;
        if (content.LoadFromFile(file) <= 0) return false;
        const clsString inner = InnerContent(content);
        if (key.Compare("merge", false) == 0) {
            clsXML document;
            const int room = maxDepth - target->Depth();
            if (document.ParseAt(inner, folders, true, nesting + 1, room) < 0) return false;
            target->MergeChildren(document, "id", false, false);
        } else {
            replaced = true;
            if (target->ParseAt(inner, folders, true, nesting + 1, maxDepth) < 0) return false;
        }
    }
    return true;
}

} // namespace quilbase
