// Clsxml: clsXML, the one node tree of the library, read from and written as
// XML text, JSON text and the form text of component definitions.
//
// A node has a type (0..8, below), a name, keyed attributes in insertion order,
// a text and owned children kept by name in an unsorted collection, so children
// keep their order and several may share a name. The print engine keeps its
// printer configurations and styles as XML, the frame builds command documents,
// the archive engine imports sheets; JSON and form text are read into the same
// tree (Xmljson.cpp, Xmldefinitions.cpp).
//
// Invariants:
//   1. A node owns its children; deleting a node deletes its subtree (without
//      recursion, so no depth can exhaust the stack). Deleting a node does not
//      take it out of its parent's collection.
//   2. A child's key is a copy of its name taken when it was added; renaming
//      the node later leaves the key. JSON arrays and bare JSON values are
//      children without a parent link (arrays also without a key).
//   3. Only the constructor checks the type ("invalid xml type"); SetType
//      stores any value, and a node of an unknown type writes nothing.
//   4. Readers never raise: they answer failures through their result and keep
//      what they built before the failure. Text-made trees are at most
//      kXmlMaxDepth levels deep below the node read into; a deeper document is
//      a failure.
//   5. The parse position of an XML error is the offset of the failing tag in
//      the normalised text; Parse answers -(offset + 1), never 0
//      (XmlFailureLine turns it into a line of the text read).
//   6. A document (Parse, not an included file's inside) that ends with an
//      element left open, or holds a declaration and no element, was cut
//      short: it is refused with the offset of its end.
//   7. The cache of forms read for "dfm" directives (Xmldefinitions.cpp) is
//      process-wide and holds no lock: form text is read on the main thread.
//
// Node types and their XML form (compact form: no indent, lines joined with
// nothing; otherwise each line indented by tabs and lines joined by CR LF):
//
//   | type | name           | written                                       |
//   |------|----------------|-----------------------------------------------|
//   | 0    | xmlDocument    | its children only, at its own indent          |
//   | 1    | xmlElement     | <n attrs> children one tab deeper </n>        |
//   | 2    | xmlEmpty       | <n attrs/>                                    |
//   | 3    | xmlText        | <n attrs>escaped text</n> on one line         |
//   | 4    | xmlInstruction | <?escaped text?> when the text is not empty   |
//   | 5    | xmlComment     | <!--escaped text-->                           |
//   | 6    | xmlCData       | <![CDATA[text]]>                              |
//   | 7    | xmlObject      | as 1, always named _object_                   |
//   | 8    | xmlArray       | as 1                                          |
//
// An empty element name is written as _object_. Attributes are written as
// key="value", both escaped, one blank before each pair.
//
// LoadFromFile can unwrap a document from a signature envelope (raw or
// Base64, BER OCTET STRING headers stripped). The envelope is only stripped:
// the signature is never verified, so nothing read that way is authenticated.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quilbase {

class clsCStrings;

enum XmlNodeType : int {
    xmlDocument = 0,
    xmlElement = 1,
    xmlEmpty = 2,
    xmlText = 3,
    xmlInstruction = 4,
    xmlComment = 5,
    xmlCData = 6,
    xmlObject = 7,
    xmlArray = 8,
};

// Deepest nesting a reader accepts below the node it reads into; also the
// deepest chain of definition files that include one another.
inline constexpr int kXmlMaxDepth = 256;
inline constexpr int kXmlMaxFileNesting = 16;

class clsXML;

// Result list of FindAll: borrows the nodes (owns = 0) unless told otherwise.
class clsXMLCollection : public clsPCollection<clsXML> {
public:
    explicit clsXMLCollection(int owns = 0) : clsPCollection<clsXML>(owns) {}
    ~clsXMLCollection() override;
};

class clsXML {
public:
    // A type outside 0..8 raises "invalid xml type". The node is not added to
    // parent's children (AddChild does both).
    explicit clsXML(int type = xmlDocument, clsXML* parent = nullptr,
                    const clsString& name = clsString());
    // A document read from XML text (Parse with clear); folders are searched
    // by the definition directives and may be absent.
    explicit clsXML(const clsString& text, clsXML* parent = nullptr,
                    const clsCStrings* folders = nullptr);
    clsXML(const clsXML&) = delete;
    clsXML& operator=(const clsXML&) = delete;

    // Virtual operations, in slot order.
    virtual ~clsXML();
    // Reads a whole file (0 for an unreadable or empty one); with envelope the
    // document is first taken out of its signature envelope (never verified).
    virtual int LoadFromFile(const clsString& path, bool envelope = false,
                             const clsCStrings* folders = nullptr);
    virtual bool SaveXml(const clsString& path, bool overwrite = true);
    virtual bool SaveJson(const clsString& path, bool overwrite = true);
    // Adds the definitions of a form-text file; always -1.
    virtual int ImportFormText(const clsString& path);
    virtual bool ParseJsonTokens(const clsCStrings& tokens, int& position);
    virtual bool ParseJson(const clsString& text);
    virtual bool LoadJson(const clsString& path);

    // --- Accessors ----------------------------------------------------------
    const clsString& Name() const { return name_; }
    clsXML* SetName(const clsString& name);
    const clsString& Text() const { return text_; }
    clsXML* SetText(const clsString& text);
    int Type() const { return type_; }
    clsXML* SetType(int type); // unchecked
    bool Quoted() const { return quoted_; }
    clsXML* SetQuoted(bool quoted);
    clsXML* Parent() const { return parent_; }
    clsXML* Root();
    const clsStrings& Attributes() const { return attributes_; }
    clsStrings& Attributes() { return attributes_; }
    const clsCollection<clsXML, clsString>& Children() const { return children_; }
    int ChildCount() const { return children_.Count(); }
    clsXML* ChildAt(int index) const { return children_.GetValue(index); }

    // inherit 0: this node only; 1: then the parent's own attributes; 2: then
    // every ancestor up to the root. Empty when nothing is found.
    clsString Attribute(const clsString& name, int inherit = 0) const;
    // Replaces or appends; an empty name does nothing.
    clsXML* SetAttribute(const clsString& name, const clsString& value);
    clsString ChildText(const clsString& name) const;

    // --- Building -----------------------------------------------------------
    // Null for an empty name with types 0, 1, 2, 3 and 5; a CDATA child is
    // always unnamed.
    clsXML* AddChild(int type, const clsString& name);
    clsXML* AddElement(const clsString& name) { return AddChild(xmlElement, name); }
    clsXML* AddTextElement(const clsString& name, const clsString& text, bool quoted = false,
                           bool skipEmpty = false);
    clsXML* SetChildText(const clsString& path, const clsString& text);
    // "a(b,c(d))": a under this node, b and c under a, d under c.
    clsXML* AddTree(const clsString& spec);
    clsXML* Clone(clsXML* newParent) const;
    void MergeChildren(const clsXML& source, const clsString& keyAttribute, bool replace,
                       bool noAdd);
    // The class directive's step: the target takes the class node's missing
    // attributes, its text and its children, and keeps its own key value.
    void ApplyClass(const clsXML& classNode, const clsString& keyAttribute);

    // --- Finding ------------------------------------------------------------
    clsXML* Child(const clsString& name, bool create = false);
    clsXML* FindPath(const clsString& path, const clsString& attrName = clsString(),
                     const clsString& attrValue = clsString());
    clsString PathText(const clsString& path, const clsString& defaultText = clsString());
    clsXML* FindByAttribute(const clsString& attrName, const clsString& attrValue,
                            const clsString& childName = clsString(), bool create = false);
    // Appends this node and its subtree, depth-first, whose names match;
    // flags as clsString::Match (2 equal, 0x20 starts with). The count of out.
    int FindAll(const clsString& pattern, clsXMLCollection& out,
                int matchFlags = clsString::kMatchEqual);
    // One line per text node: prefix + name [":" attribute value]... "=" text.
    int ExportLines(const clsString& prefix, const clsCStrings& attributeNames,
                    clsCStrings& out) const;

    // --- Text and files -----------------------------------------------------
    clsString ToXmlText(const clsString& indent = clsString(), bool compact = false,
                        bool json = false) const;
    clsString ToJsonText(const clsString& indent = clsString(), bool compact = false) const;
    void WriteNode(clsCStrings& lines, const clsString& indent, bool compact, bool json,
                   const clsString& suffix) const;
    void WriteChildren(clsCStrings& lines, const clsString& indent, bool compact, bool json) const;
    // The child count on success, -(offset + 1) of the failing tag on error.
    // Directives read files only from a reader given folders (LoadFromFile
    // always gives the document's own folder).
    int Parse(const clsString& text, const clsCStrings* folders = nullptr, bool clear = true);

private:
    // What the reader builds a tree with (Clsxml.cpp).
    struct TreeBuilder;

    void ClearChildren();
    void WriteJsonNode(clsCStrings& lines, const clsString& indent, bool compact,
                       const clsString& suffix) const;
    // nesting counts the definition files read into one another; maxDepth is
    // the deepest level (counted from the root) a node may be made at.
    int ParseAt(const clsString& text, const clsCStrings* folders, bool clear, int nesting,
                int maxDepth);
    // Carries out a "?vk" directive on target; false stops the reading.
    // replaced is set when target's children were read anew.
    bool RunDirective(const clsString& body, clsXML* target, const clsCStrings* folders,
                      int nesting, int offset, int maxDepth, bool& replaced);
    bool ReadJsonTokens(const clsCStrings& tokens, int& position, int depth);
    int Depth() const;

    clsXML* parent_ = nullptr;
    std::int32_t type_ = xmlDocument;
    bool quoted_ = false;
    clsString name_;
    clsStrings attributes_;
    clsString text_;
    clsCollection<clsXML, clsString> children_{true};
};

// The nodes of a document read from XML text as clsXML::Parse reads it
// (the same nodes, names, texts, types and attributes), kept as records in
// the order they were read instead of as a tree: a reader that only walks a
// large document once, such as the sheets' XBRL import, makes no object and
// copies no name, text or attribute per node. Names, attribute values and
// most texts stay in the reader's normalised copy of the text.
//
// Node 0 is the document; every other node is given with its parent, and a
// node's children follow it in the order read, so walking the nodes by
// number walks the tree depth-first, each node before its children.
// Read takes only what clsXML::Parse takes whole without directives: for a
// text Parse refuses, or one holding a "?vk" directive, it answers false and
// the text is for clsXML, which reads it or says where it stopped.
class clsXMLNodes {
public:
    static constexpr int kNone = -1;

    bool Read(const clsString& text);

    int Count() const { return static_cast<int>(nodes_.size()); }
    int Type(int node) const { return nodes_[static_cast<std::size_t>(node)].type; }
    int Parent(int node) const { return nodes_[static_cast<std::size_t>(node)].parent; }
    int FirstChild(int node) const { return nodes_[static_cast<std::size_t>(node)].firstChild; }
    int NextSibling(int node) const { return nodes_[static_cast<std::size_t>(node)].next; }
    std::string_view Name(int node) const {
        return View(nodes_[static_cast<std::size_t>(node)].name);
    }
    std::string_view Text(int node) const {
        return View(nodes_[static_cast<std::size_t>(node)].text);
    }
    // The value of the node's first attribute named key (letter case aside),
    // as clsXML::Attribute answers it; false when it has none.
    bool Attribute(int node, const clsString& key, clsString& value) const;

private:
    struct Builder;
    // Bytes of the normalised text, or (at < 0) the owned text -(at + 1).
    struct Piece {
        std::int32_t at = 0;
        std::int32_t length = 0;
    };
    struct Record {
        std::int32_t type = xmlDocument;
        std::int32_t parent = kNone;
        std::int32_t firstChild = kNone;
        std::int32_t lastChild = kNone;
        std::int32_t next = kNone;
        Piece name, tag, text;
    };

    std::string_view View(Piece piece) const;

    clsString text_; // normalised
    std::vector<Record> nodes_;
    std::vector<clsString> owned_; // texts that are not bytes of text_
};

// Reads the key="value" pairs after the first blank of a tag body into list
// (cleared first); values are entity-decoded, single quotes not recognised,
// a repeated key gives a second pair. The count of list.
int ParseXmlAttributes(const clsString& body, clsStrings& list);

// The line (from 1) of text where a Parse that answered result stopped: the
// line of the failing tag, or the last line for a text cut short. 0 when
// result is no failure.
int XmlFailureLine(const clsString& text, int result);

// In place: each run from "'#" to the next single quote becomes the one
// character whose code follows "'#" ("'ab'#65'cd'" gives "'abAcd'").
void DecodeFormCharCodes(clsString& text);

// Removes the headers of BER OCTET STRING items (tag 4 and the length octets),
// so the pieces of a document wrapped in a signature envelope join again.
clsString StripBerOctetHeaders(const clsString& data);

} // namespace quilbase
