// Clsxml: the node tree, its XML writer and reader, and file loading and
// saving. JSON lives in Xmljson.cpp; form text and the definition directives
// in Xmldefinitions.cpp.
//
// The reader works on a normalised copy of the text (byte-order mark gone,
// tabs and line ends turned into blanks, blank runs outside quotes collapsed,
// blanks trimmed) and walks it tag by tag, keeping only the open element and
// the node made last. Text between tags is entity-decoded after the
// normalising step, so "&#13;&#10;" survives as CR LF.
#include "QuilBase/Clsxml.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Paths.h"
#include "QuilBase/Stringtokens.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace quilbase {

namespace {

bool StartsWith(const clsString& text, int at, std::string_view prefix) {
    return at >= 0 && at <= text.Length() && text.View().substr(at).starts_with(prefix);
}

constexpr const char* kObjectName = "_object_";

// The next tag of the normalised text s from pos, as
// ExtractBetween(s, "<", ">", pos, 2) finds it: at, where its "<" is (-1:
// none from pos on), and its body, the bytes up to the first ">" outside
// quotes (a quote opens only inside the tag), empty when there is no such
// ">" or it follows the "<" at once. The scan runs over the bytes in place,
// without a search's state machine per byte; the body is a view of s.
std::string_view NextTag(const clsString& s, int pos, int& at) {
    at = -1;
    const int n = s.Length();
    const char* b = s.c_str();
    if (!b || pos < 0 || pos >= n) return {};
    const void* open = std::memchr(b + pos, '<', static_cast<std::size_t>(n - pos));
    if (!open) return {};
    at = static_cast<int>(static_cast<const char*>(open) - b);
    for (int i = at + 1; i < n; ++i) {
        const char c = b[i];
        if (c == '>') {
            if (i == at + 1) return {};
            return std::string_view(b + at + 1, static_cast<std::size_t>(i - at - 1));
        }
        if (c == '\'' || c == '"') {
            const void* close = std::memchr(b + i + 1, c, static_cast<std::size_t>(n - i - 1));
            if (!close) break;
            i = static_cast<int>(static_cast<const char*>(close) - b);
        }
    }
    return {};
}

// text without the blanks at either end.
std::string_view TrimmedBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Calls visit(key, value) with each key="value" pair after the first blank
// of a tag body (the key without blanks at its ends, the value as it
// stands) until one answers false. The pairs end at a key that is empty or
// "/", or where no "=" or pair of double quotes follows.
template <class Visit> void VisitXmlAttributes(std::string_view body, Visit&& visit) {
    constexpr std::size_t kNotFound = std::string_view::npos;
    std::size_t pos = body.find(' ');
    while (pos != kNotFound) {
        const std::size_t equals = body.find('=', pos);
        if (equals == kNotFound) break;
        const std::string_view key = TrimmedBlanks(body.substr(pos, equals - pos));
        if (key.empty() || key == std::string_view("/")) break;
        const std::size_t open = body.find('"', equals + 1);
        if (open == kNotFound) break;
        const std::size_t close = body.find('"', open + 1);
        if (close == kNotFound) break;
        if (!visit(key, body.substr(open + 1, close - open - 1))) break;
        pos = close + 1;
    }
}

// The text XML reading works on: byte-order mark gone, tabs and line ends
// turned into blanks, blank runs outside quotes collapsed (the text ends at
// a NUL), blanks trimmed.
clsString NormalisedXml(const clsString& source) {
    clsString s(source);
    s.StripUtf8Bom();
    if (char* b = s.Buffer())
        for (int i = 0; i < s.Length(); ++i)
            if (b[i] == '\t' || b[i] == '\n' || b[i] == '\r') b[i] = ' ';
    s.Compact(false);
    s.Trim(' ');
    return s;
}

// Reads the normalised text s tag by tag into builder, keeping only the open
// element and the node made last; openDepth is the depth of the node read
// into, maxDepth the deepest a node may be made at, nesting counts the
// definition files read into one another. 0 when the text is read whole,
// -(offset + 1) of the failing tag otherwise. The builder makes the nodes:
//
//   Node Root()                        the node read into
//   Node Add(open, type, name, tag)    a node (kNone: none made), its
//                                      attributes read from tag
//   Node Parent(node)
//   bool Closes(open, name)            whether </name> closes open
//   void TakeText(node, raw)           the text between two tags after node
//   void AppendText(node, text)        a CDATA section after node
//   bool Directive(body, open, at, replaced)
template <class Builder>
int ReadTags(const clsString& s, Builder& builder, int openDepth, int maxDepth, int nesting) {
    using Node = typename Builder::Node;
    constexpr Node kNone = Builder::kNone;
    const int n = s.Length();
    const std::string_view text = s.View();

    static const clsString kCDataEnd("]]>");
    constexpr std::string_view kCData = "<![CDATA[";

    const Node root = builder.Root();
    Node open = root;     // the element new nodes go into
    Node current = kNone; // the node the last tag made
    int pos = 0;
    int afterTag = 0; // where the text before the next tag starts
    bool declared = false;
    bool madeElement = false;
    while (pos < n) {
        int at = -1;
        std::string_view body = NextTag(s, pos, at);
        if (at < 0) break;
        if (StartsWith(s, at, kCData)) {
            const int start = at + static_cast<int>(kCData.size());
            const int end = s.Find(kCDataEnd, start);
            if (end < 0) return -(at + 1);
            if (current != kNone)
                builder.AppendText(current, text.substr(static_cast<std::size_t>(start),
                                                        static_cast<std::size_t>(end - start)));
            pos = end + kCDataEnd.Length();
            afterTag = pos;
            continue;
        }
        const int gt = at + 1 + static_cast<int>(body.size());
        if (body.empty() && !(at + 1 < n && s[at + 1] == '>')) return -(at + 1); // cut short

        if (current != kNone && at > afterTag)
            builder.TakeText(current, text.substr(static_cast<std::size_t>(afterTag),
                                                  static_cast<std::size_t>(at - afterTag)));
        pos = gt;
        afterTag = gt + 1;
        body = TrimmedBlanks(body);

        if (body.starts_with("?vk")) {
            bool replaced = false;
            if (!builder.Directive(body, open, at, replaced)) return -(at + 1);
            // An include replaced the open element's children: the node made
            // last may be gone.
            if (replaced && current != open) current = kNone;
            continue;
        }
        if (body.starts_with('/')) {
            // The node read into is not an open element: it is never closed.
            if (open == root || !builder.Closes(open, body.substr(1))) return -(at + 1);
            open = builder.Parent(open);
            --openDepth;
            continue;
        }

        int type = xmlElement;
        std::string_view tag = body;
        if (body.starts_with('!')) {
            type = xmlComment;
            tag.remove_prefix(1);
        } else if (body.starts_with('?')) {
            type = xmlInstruction;
            tag = body.size() >= 2 ? body.substr(1, body.size() - 2) : std::string_view();
        } else if (body.ends_with('/')) {
            type = xmlEmpty;
        }
        std::string_view name = tag.substr(0, tag.find(' '));
        if (type == xmlEmpty && name.ends_with('/')) name.remove_suffix(1);
        if (openDepth + 1 > maxDepth) return -(at + 1);
        current = builder.Add(open, type, name, tag);
        if (current == kNone) continue;
        if (type == xmlInstruction && CompareTextViews(name, "xml", false) == 0) declared = true;
        if (type == xmlElement || type == xmlEmpty) madeElement = true;
        if (type == xmlElement) {
            open = current;
            ++openDepth;
        }
    }
    // A document that ends inside an element, or after its declaration, was
    // cut short. An included file's inside (nesting > 0) leaves its outer
    // element open by design.
    if (nesting == 0 && (open != root || (declared && !madeElement))) return -(n + 1);
    return 0;
}

// A CDATA text holding "]]>" would end the section early: it is split over
// two sections, which read back as one text.
clsString CDataBody(const clsString& text) {
    return Replace(text, "]]>", "]]]]><![CDATA[>");
}

} // namespace

clsXMLCollection::~clsXMLCollection() = default;

// --- Construction ---------------------------------------------------------------

clsXML::clsXML(int type, clsXML* parent, const clsString& name) : parent_(parent), name_(name) {
    if (type < xmlDocument || type > xmlArray) ThrowError("invalid xml type");
    type_ = type;
}

clsXML::clsXML(const clsString& text, clsXML* parent, const clsCStrings* folders)
    : parent_(parent) {
    Parse(text, folders, true);
}

clsXML::~clsXML() {
    ClearChildren();
}

// Deletes the subtree without recursion: descend to a leaf by detaching last
// children, delete it, climb back. Every detached child is given its parent
// link again first, since JSON arrays and bare values are kept without one.
void clsXML::ClearChildren() {
    clsXML* node = this;
    while (true) {
        const int last = node->children_.Count() - 1;
        if (last >= 0) {
            auto* slot = node->children_.NodeAt(last);
            clsXML* child = slot ? slot->value : nullptr;
            const bool owned = slot && slot->owns;
            node->children_.DeleteAt(last, {.pack = true, .keepValue = true});
            if (child && owned) {
                child->parent_ = node;
                node = child;
            }
            continue;
        }
        if (node == this) break;
        clsXML* up = node->parent_;
        delete node; // no children left: its destructor does not descend
        node = up;
    }
    children_.Clear(true);
}

// --- Accessors --------------------------------------------------------------------

clsXML* clsXML::SetName(const clsString& name) {
    name_ = name;
    return this;
}

clsXML* clsXML::SetText(const clsString& text) {
    text_ = text;
    return this;
}

clsXML* clsXML::SetType(int type) {
    type_ = type;
    return this;
}

clsXML* clsXML::SetQuoted(bool quoted) {
    quoted_ = quoted;
    return this;
}

clsXML* clsXML::Root() {
    clsXML* node = this;
    while (node->parent_)
        node = node->parent_;
    return node;
}

int clsXML::Depth() const {
    int depth = 0;
    for (const clsXML* node = parent_; node; node = node->parent_)
        ++depth;
    return depth;
}

clsString clsXML::Attribute(const clsString& name, int inherit) const {
    const clsXML* node = this;
    int mode = inherit;
    while (node) {
        const int at = node->attributes_.Find(name);
        if (at >= 0) {
            const clsString* value = node->attributes_.GetValue(at);
            return value ? *value : clsString();
        }
        if (mode == 0) break;
        node = node->parent_;
        mode = mode == 2 ? 2 : 0;
    }
    return clsString();
}

clsXML* clsXML::SetAttribute(const clsString& name, const clsString& value) {
    if (!name.IsEmpty()) attributes_.Put(name, value, true, false);
    return this;
}

clsString clsXML::ChildText(const clsString& name) const {
    const clsXML* child = children_.Get(name);
    return child ? child->text_ : clsString();
}

// --- Building --------------------------------------------------------------------

clsXML* clsXML::AddChild(int type, const clsString& name) {
    const bool needsName = type == xmlDocument || type == xmlElement || type == xmlEmpty ||
                           type == xmlText || type == xmlComment;
    if (needsName && name.IsEmpty()) return nullptr;
    auto child = std::make_unique<clsXML>(type, this, type == xmlCData ? clsString() : name);
    if (children_.Add(child->name_, child.get()) < 0) return nullptr;
    return child.release();
}

clsXML* clsXML::AddTextElement(const clsString& name, const clsString& text, bool quoted,
                               bool skipEmpty) {
    if (skipEmpty && text.IsEmpty()) return nullptr;
    clsXML* child = AddChild(xmlText, name);
    if (child) {
        child->text_ = text;
        child->quoted_ = quoted;
    }
    return child;
}

clsXML* clsXML::SetChildText(const clsString& path, const clsString& text) {
    clsXML* node = FindPath(path);
    if (node) return node->SetText(text);
    node = AddChild(xmlText, path);
    if (node) node->text_ = text;
    return node;
}

// Each "(" opens a level: a real one when it made an element, an empty one
// otherwise, so that its ")" climbs only when "(" descended. ")" never climbs
// above this node, and the nesting is bounded like the readers'.
clsXML* clsXML::AddTree(const clsString& spec) {
    clsXML* current = this;
    std::string levels; // 'r' real, 'e' empty
    clsString name;
    const char* s = spec.c_str();
    for (int i = 0; i < spec.Length(); ++i) {
        const char c = s[i];
        if (c == '(') {
            if (static_cast<int>(levels.size()) >= kXmlMaxDepth) break;
            clsXML* child = current->AddElement(name);
            levels.push_back(child ? 'r' : 'e');
            if (child) current = child;
            name.Clear();
        } else if (c == ',') {
            current->AddElement(name);
            name.Clear();
        } else if (c == ')') {
            current->AddElement(name);
            name.Clear();
            if (!levels.empty()) {
                if (levels.back() == 'r' && current != this) current = current->parent_;
                levels.pop_back();
            }
        } else {
            name += c;
        }
    }
    return current;
}

clsXML* clsXML::Clone(clsXML* newParent) const {
    auto copy = std::make_unique<clsXML>(xmlDocument, newParent, name_);
    copy->type_ = type_; // copied as it stands, checked or not
    copy->attributes_.Merge(attributes_, true);
    copy->text_ = text_;
    for (int i = 0; i < children_.Count(); ++i) {
        const clsXML* child = children_.GetValue(i);
        if (!child) continue;
        std::unique_ptr<clsXML> childCopy(child->Clone(copy.get()));
        if (copy->children_.Add(childCopy->name_, childCopy.get()) >= 0) childCopy.release();
    }
    return copy.release();
}

void clsXML::MergeChildren(const clsXML& source, const clsString& keyAttribute, bool replace,
                           bool noAdd) {
    // Merging a node into itself or into one of its own descendants would
    // walk children while they are being added: merge from a copy instead.
    const clsXML* from = &source;
    std::unique_ptr<clsXML> snapshot;
    for (const clsXML* node = this; node; node = node->parent_) {
        if (node == &source) {
            snapshot.reset(source.Clone(nullptr));
            from = snapshot.get();
            break;
        }
    }
    // Only appends happen below, so the children present now keep their index.
    const int count = from->children_.Count();
    for (int i = 0; i < count; ++i) {
        const clsXML* child = from->children_.GetValue(i);
        if (!child) continue;
        clsXML* match = FindByAttribute(keyAttribute, child->Attribute(keyAttribute, 0));
        if (match) {
            if (match != child) {
                match->attributes_.Merge(child->attributes_, replace);
                match->text_ = child->text_;
            }
            match->MergeChildren(*child, keyAttribute, replace, noAdd);
        } else if (!noAdd) {
            std::unique_ptr<clsXML> copy(child->Clone(this));
            if (children_.Add(child->name_, copy.get()) >= 0) copy.release();
        }
    }
}

void clsXML::ApplyClass(const clsXML& classNode, const clsString& keyAttribute) {
    const clsString ownKey = Attribute(keyAttribute, 0);
    if (&classNode != this) {
        attributes_.Merge(classNode.attributes_, false);
        text_ = classNode.text_;
    }
    SetAttribute(keyAttribute, ownKey);
    MergeChildren(classNode, keyAttribute, false, false);
}

// --- Finding ---------------------------------------------------------------------

clsXML* clsXML::Child(const clsString& name, bool create) {
    for (int i = 0; i < children_.Count(); ++i) {
        clsXML* child = children_.GetValue(i);
        if (child && child->name_.Compare(name, false) == 0) return child;
    }
    return create ? AddElement(name) : nullptr;
}

clsXML* clsXML::FindPath(const clsString& path, const clsString& attrName,
                         const clsString& attrValue) {
    clsXML* node = this;
    int pos = path.IsEmpty() ? -1 : 0;
    while (pos >= 0 && node) {
        const clsString segment = GetToken(path, '/', pos);
        if (segment.IsEmpty()) {
            // A leading "/" or "//": the first child, when it is unnamed.
            clsXML* first = node->children_.GetValue(0);
            node = (first && first->name_.IsEmpty()) ? first : nullptr;
        } else {
            node = node->children_.Get(segment);
        }
    }
    if (!node || attrName.IsEmpty()) return node;
    return node->FindByAttribute(attrName, attrValue);
}

clsString clsXML::PathText(const clsString& path, const clsString& defaultText) {
    const clsXML* node = FindPath(path);
    return node ? node->text_ : defaultText;
}

clsXML* clsXML::FindByAttribute(const clsString& attrName, const clsString& attrValue,
                                const clsString& childName, bool create) {
    if (Attribute(attrName, 0).Compare(attrValue, false) == 0) return this;
    for (int i = 0; i < children_.Count(); ++i) {
        clsXML* child = children_.GetValue(i);
        if (!child) continue;
        clsXML* found = child->FindByAttribute(attrName, attrValue);
        if (found && (childName.IsEmpty() || found->name_.Compare(childName, false) == 0))
            return found;
    }
    if (!create || childName.IsEmpty()) return nullptr;
    clsXML* made = AddElement(childName);
    if (made) made->SetAttribute(attrName, attrValue);
    return made;
}

int clsXML::FindAll(const clsString& pattern, clsXMLCollection& out, int matchFlags) {
    if (out.Owns()) return out.Count();
    if (name_.Match(pattern, matchFlags, false) != 0) out.Add(this);
    for (int i = 0; i < children_.Count(); ++i)
        if (clsXML* child = children_.GetValue(i)) child->FindAll(pattern, out, matchFlags);
    return out.Count();
}

int clsXML::ExportLines(const clsString& prefix, const clsCStrings& attributeNames,
                        clsCStrings& out) const {
    if (type_ == xmlText) {
        clsString line = prefix + name_;
        for (int i = 0; i < attributeNames.Count(); ++i) {
            const clsString* key = attributeNames.Get(i);
            line += ':';
            if (key) line += Attribute(*key, 0);
        }
        line += '=';
        line += text_;
        out.AddValue(line, 1);
    }
    for (int i = 0; i < children_.Count(); ++i)
        if (const clsXML* child = children_.GetValue(i))
            child->ExportLines(prefix, attributeNames, out);
    return out.Count();
}

// --- Writing ---------------------------------------------------------------------

clsString clsXML::ToXmlText(const clsString& indent, bool compact, bool json) const {
    clsCStrings lines;
    WriteNode(lines, indent, compact, json, clsString());
    return lines.GetText(compact ? clsString() : clsString("\r\n"), 0, 0, -1);
}

void clsXML::WriteNode(clsCStrings& lines, const clsString& indent, bool compact, bool json,
                       const clsString& suffix) const {
    if (json) {
        WriteJsonNode(lines, indent, compact, suffix);
        return;
    }
    const clsString pad = compact ? clsString() : indent;
    clsString attributes;
    for (int i = 0; i < attributes_.Count(); ++i) {
        const auto* pair = attributes_.NodeAt(i);
        if (!pair || !pair->value) continue;
        attributes += ' ';
        if (pair->key) attributes += XmlEscape(*pair->key);
        attributes += '=';
        attributes += XmlEscape(*pair->value, true);
    }
    clsString name = XmlEscape(name_);
    if (name.IsEmpty() || type_ == xmlObject) name = kObjectName;

    clsString opening;
    switch (type_) {
    case xmlElement:
    case xmlObject:
    case xmlArray:
        opening = "<" + name + attributes + ">";
        break;
    case xmlEmpty:
        opening = "<" + name + attributes + "/>";
        break;
    case xmlText:
        opening = "<" + name + attributes + ">" + XmlEscape(text_) + "</" + name + ">";
        break;
    case xmlInstruction:
        if (!text_.IsEmpty()) opening = "<?" + XmlEscape(text_) + "?>";
        break;
    case xmlComment:
        opening = "<!--" + XmlEscape(text_) + "-->";
        break;
    case xmlCData:
        opening = "<![CDATA[" + CDataBody(text_) + "]]>";
        break;
    default:
        break;
    }
    if (!opening.IsEmpty()) lines.AddValue(pad + opening, 1);
    if (type_ == xmlDocument || type_ == xmlElement || type_ == xmlObject || type_ == xmlArray)
        WriteChildren(lines, indent, compact, false);
    if (type_ == xmlElement || type_ == xmlObject || type_ == xmlArray)
        lines.AddValue(pad + "</" + name + ">", 1);
}

void clsXML::WriteChildren(clsCStrings& lines, const clsString& indent, bool compact,
                           bool json) const {
    if (children_.Count() == 0) return;
    const clsString childIndent =
        (type_ != xmlDocument && !compact) ? indent + clsString("\t") : indent;
    const int before = lines.Count();
    const clsString comma(",");
    for (int i = 0; i < children_.Count(); ++i)
        if (const clsXML* child = children_.GetValue(i))
            child->WriteNode(lines, childIndent, compact, json, comma);
    if (lines.Count() > before) {
        clsString* last = lines.Last();
        if (last && last->Last() == ',') last->DropRight(1);
    }
}

clsString clsXML::ToJsonText(const clsString& indent, bool compact) const {
    clsString text = ToXmlText(indent, compact, true);
    if (text.StartsWith("{{")) {
        text.DropRight(1);
        text.DropLeft(1);
    }
    return text;
}

bool clsXML::SaveXml(const clsString& path, bool overwrite) {
    // An empty tree writes nothing and leaves an existing file as it was.
    clsString text = ToXmlText(clsString(), false, false);
    return !text.IsEmpty() && text.SaveToFile(path, overwrite);
}

// --- Reading ---------------------------------------------------------------------

int ParseXmlAttributes(const clsString& body, clsStrings& list) {
    list.Clear(true);
    const std::string_view bytes = body.View();
    VisitXmlAttributes(
        bytes.substr(0, static_cast<std::size_t>(StrNLen(bytes.data(), body.Length()))),
        [&list](std::string_view key, std::string_view value) {
            list.Put(clsString(key), XmlUnescape(clsString(value)), false, false);
            return true;
        });
    return list.Count();
}

int clsXML::Parse(const clsString& text, const clsCStrings* folders, bool clear) {
    return ParseAt(text, folders, clear, 0, Depth() + kXmlMaxDepth);
}

// What ReadTags builds into a tree below the node read into.
struct clsXML::TreeBuilder {
    using Node = clsXML*;
    static constexpr Node kNone = nullptr;

    Node Root() const { return into; }
    Node Add(Node open, int type, std::string_view name, std::string_view tag) const {
        clsXML* node = open->AddChild(type, clsString(name));
        if (node) ParseXmlAttributes(clsString(tag), node->attributes_);
        return node;
    }
    static Node Parent(Node node) { return node->parent_; }
    static bool Closes(Node open, std::string_view name) {
        return CompareTextViews(name, open->name_.View(), false) == 0;
    }
    static void TakeText(Node node, std::string_view raw) {
        clsString between = XmlUnescape(clsString(raw), false);
        between.Trim(' ');
        if (!between.IsEmpty()) {
            node->type_ = xmlText;
            node->text_ = between;
        }
    }
    static void AppendText(Node node, std::string_view text) {
        node->text_ += clsString(text);
        node->type_ = xmlText;
    }
    bool Directive(std::string_view body, Node open, int at, bool& replaced) const {
        return into->RunDirective(clsString(body), open, folders, nesting, at, maxDepth, replaced);
    }

    clsXML* into;
    const clsCStrings* folders;
    int nesting;
    int maxDepth;
};

int clsXML::ParseAt(const clsString& source, const clsCStrings* folders, bool clear, int nesting,
                    int maxDepth) {
    if (clear) ClearChildren();
    const clsString s = NormalisedXml(source);
    TreeBuilder builder{this, folders, nesting, maxDepth};
    const int read = ReadTags(s, builder, Depth(), maxDepth, nesting);
    return read < 0 ? read : ChildCount();
}

// What ReadTags builds into a clsXMLNodes: records, each piece of text a
// stretch of the normalised text where it can be one.
struct clsXMLNodes::Builder {
    using Node = int;
    static constexpr Node kNone = clsXMLNodes::kNone;

    static Node Root() { return 0; }
    Node Add(Node open, int type, std::string_view name, std::string_view tag) const {
        // As clsXML::AddChild: these types need a name.
        if (name.empty() && type != xmlInstruction) return kNone;
        const auto node = static_cast<Node>(nodes.nodes_.size());
        Record& added = nodes.nodes_.emplace_back();
        added.type = type;
        added.parent = open;
        added.name = Of(name);
        added.tag = Of(tag);
        Record& parent = nodes.nodes_[static_cast<std::size_t>(open)];
        if (parent.lastChild == kNone)
            parent.firstChild = node;
        else
            nodes.nodes_[static_cast<std::size_t>(parent.lastChild)].next = node;
        parent.lastChild = node;
        return node;
    }
    Node Parent(Node node) const { return nodes.Parent(node); }
    bool Closes(Node open, std::string_view name) const {
        return CompareTextViews(name, nodes.Name(open), false) == 0;
    }
    void TakeText(Node node, std::string_view raw) const {
        // Only an entity makes the text other than its bytes.
        if (raw.find('&') != std::string_view::npos) {
            clsString between = XmlUnescape(clsString(raw), false);
            between.Trim(' ');
            if (!between.IsEmpty()) SetText(node, Own(std::move(between)));
            return;
        }
        const std::string_view between = TrimmedBlanks(raw);
        if (!between.empty()) SetText(node, Of(between));
    }
    void AppendText(Node node, std::string_view text) const {
        SetText(node, Own(clsString(nodes.Text(node)) + clsString(text)));
    }
    bool Directive(std::string_view, Node, int, bool&) const { return false; }

    Piece Of(std::string_view bytes) const {
        if (bytes.empty()) return {};
        return {static_cast<std::int32_t>(bytes.data() - nodes.text_.c_str()),
                static_cast<std::int32_t>(bytes.size())};
    }
    Piece Own(clsString&& text) const {
        nodes.owned_.push_back(std::move(text));
        return {-static_cast<std::int32_t>(nodes.owned_.size()),
                static_cast<std::int32_t>(nodes.owned_.back().Length())};
    }
    void SetText(Node node, Piece text) const {
        Record& record = nodes.nodes_[static_cast<std::size_t>(node)];
        record.type = xmlText;
        record.text = text;
    }

    clsXMLNodes& nodes;
};

bool clsXMLNodes::Read(const clsString& text) {
    nodes_.clear();
    owned_.clear();
    text_ = NormalisedXml(text);
    const std::string_view bytes = text_.View();
    // A node per tag at most.
    nodes_.reserve(1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '<')));
    nodes_.emplace_back();
    Builder builder{*this};
    return ReadTags(text_, builder, 0, kXmlMaxDepth, 0) >= 0;
}

std::string_view clsXMLNodes::View(Piece piece) const {
    if (piece.at < 0) return owned_[static_cast<std::size_t>(-piece.at - 1)].View();
    return text_.View().substr(static_cast<std::size_t>(piece.at),
                               static_cast<std::size_t>(piece.length));
}

bool clsXMLNodes::Attribute(int node, const clsString& key, clsString& value) const {
    bool found = false;
    VisitXmlAttributes(View(nodes_[static_cast<std::size_t>(node)].tag),
                       [&](std::string_view name, std::string_view raw) {
                           if (CompareKeyBytes(name, key.View()) != 0) return true;
                           value = XmlUnescape(clsString(raw));
                           found = true;
                           return false;
                       });
    return found;
}

int XmlFailureLine(const clsString& text, int result) {
    if (result >= 0) return 0;
    // Walks text as Parse normalises it (byte-order mark dropped, leading
    // blanks dropped, a run of blanks and line ends outside quotes one blank,
    // a quoted stretch kept, a NUL the end) until the failing offset.
    const int target = -(result + 1);
    const char* b = text.c_str();
    const int n = b ? StrNLen(b, text.Length()) : 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int r = n >= 3 && std::string_view(b, 3).compare("\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 1;
    const auto skipBlanks = [&] {
        for (; r < n && blank(b[r]); ++r)
            if (b[r] == '\n') ++line;
    };
    skipBlanks();
    for (int w = 0; r < n && w < target;) {
        const char c = b[r];
        ++w;
        if (blank(c)) {
            skipBlanks();
            continue;
        }
        ++r;
        if (c != '\'' && c != '"') continue;
        while (r < n && w < target) {
            const char q = b[r++];
            ++w;
            if (q == '\n') ++line;
            if (q == c) break;
        }
    }
    return line;
}

// --- Files -----------------------------------------------------------------------

clsString StripBerOctetHeaders(const clsString& data) {
    const int n = data.Length();
    const auto* b = reinterpret_cast<const unsigned char*>(data.c_str());
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    int i = 0;
    while (i < n) {
        if (b[i] == 4 && i + 1 < n) {
            int headerLength = 0;
            int length = 0;
            if (b[i + 1] <= 0x7F) {
                headerLength = 2;
                length = b[i + 1];
            } else if (b[i + 1] == 0x81 && i + 2 < n) {
                headerLength = 3;
                length = b[i + 2];
            } else if (b[i + 1] == 0x82 && i + 3 < n) {
                headerLength = 4;
                length = (b[i + 2] << 8) | b[i + 3];
            }
            if (headerLength > 0) {
                i += headerLength;
                const int take = length < n - i ? length : n - i;
                out.append(reinterpret_cast<const char*>(b + i), static_cast<std::size_t>(take));
                i += take;
                continue;
            }
        }
        out.push_back(static_cast<char>(b[i]));
        ++i;
    }
    return clsString(std::string_view(out));
}

namespace {

// The XML document inside a signature envelope, or the empty text. The
// envelope is taken apart, not checked.
clsString DocumentInEnvelope(clsString content) {
    static const clsString kDeclaration("<?xml ");
    content = StripBerOctetHeaders(content);
    int start = content.Find(kDeclaration);
    if (start < 0) {
        content.Base64Decode();
        content = StripBerOctetHeaders(content);
        start = content.Find(kDeclaration);
        if (start < 0) return clsString();
    }
    const char* s = content.c_str();
    const int n = content.Length();
    int pos = start;
    while (true) {
        const int lt = content.Find('<', pos);
        if (lt < 0) return clsString();
        pos = lt + 1;
        if (lt + 1 < n && (s[lt + 1] == '?' || s[lt + 1] == '!')) continue;
        // The root's name ends at a blank, a line end, ">" or "/".
        int end = lt + 1;
        while (end < n && s[end] != ' ' && s[end] != '\t' && s[end] != '\r' && s[end] != '\n' &&
               s[end] != '>' && s[end] != '/')
            ++end;
        if (end == lt + 1) return clsString();
        const clsString closing = "</" + SubString(content, lt + 1, end - lt - 1) + ">";
        const int at = content.Find(closing, end, {.caseSensitive = false});
        if (at < 0) return clsString();
        return SubString(content, start, at + closing.Length() - start);
    }
}

} // namespace

int clsXML::LoadFromFile(const clsString& path, bool envelope, const clsCStrings* folders) {
    clsCStrings dirs;
    dirs.AddValue(ExtractFileDir(path), 1);
    if (folders)
        for (int i = 0; i < folders->Count(); ++i)
            if (const clsString* dir = folders->Get(i)) dirs.AddValue(*dir, 1);
    clsString content;
    if (content.LoadFromFile(path) <= 0) return 0;
    if (envelope) {
        content = DocumentInEnvelope(content);
        if (content.IsEmpty()) return 0;
    }
    return Parse(content, &dirs, true);
}

} // namespace quilbase
