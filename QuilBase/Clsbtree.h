// Clsbtree: clsBTree<T> and clsBTreeNode<T>, the library's binary tree of
// items ordered by an integer key.
//
// The record store keeps its free slots in one, keyed by slot size, so that
// a slot of a wanted size is found by walking down. T answers its key with
// Key(). A key smaller than a node's goes left, a larger one right, and an
// equal one joins the node's list of equal-key nodes.
//
// Invariants:
//   1. The tree records, for every node, the height of each of its subtrees;
//      it never rotates, so insertion order decides its shape.
//   2. A node's parent is the node whose child or equal-key list holds it.
//   3. Destroying a node destroys its children, its equal-key nodes and, when
//      it owns it, its item. Destruction walks with an explicit stack, so a
//      tree grown into a long chain does not exhaust the call stack.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quilbase {

template <class T> class clsBTreeNode {
public:
    clsBTreeNode(T* item, bool ownsItem) : item_(item), ownsItem_(ownsItem) {}
    virtual ~clsBTreeNode() {
        std::vector<clsBTreeNode*> pending;
        TakeDescendants(pending);
        while (!pending.empty()) {
            clsBTreeNode* node = pending.back();
            pending.pop_back();
            node->TakeDescendants(pending);
            delete node;
        }
        if (ownsItem_) delete item_;
    }
    clsBTreeNode(const clsBTreeNode&) = delete;
    clsBTreeNode& operator=(const clsBTreeNode&) = delete;

    // Places node in the tree below this node and answers the larger of this
    // node's two heights afterwards. Children the node already had are
    // detached and placed again below the node that received it.
    int Insert(clsBTreeNode* node) {
        if (!node || node == this) return Height();
        clsBTreeNode* orphans[2] = {node->left_, node->right_};
        node->left_ = nullptr;
        node->right_ = nullptr;
        node->leftHeight_ = 0;
        node->rightHeight_ = 0;

        const auto key = node->Key();
        clsBTreeNode* at = this;
        for (;;) {
            if (key < at->Key()) {
                if (!at->left_) {
                    at->left_ = node;
                    at->leftHeight_ = 1;
                    break;
                }
                at = at->left_;
            } else if (key > at->Key()) {
                if (!at->right_) {
                    at->right_ = node;
                    at->rightHeight_ = 1;
                    break;
                }
                at = at->right_;
            } else {
                if (at->equal_.size() == at->equal_.capacity())
                    at->equal_.reserve(std::max<std::size_t>(1, at->equal_.size() * 2));
                at->equal_.push_back(node);
                break;
            }
        }
        node->parent_ = at;
        for (clsBTreeNode* orphan : orphans) {
            if (!orphan) continue;
            orphan->parent_ = nullptr;
            at->Insert(orphan);
        }
        // Heights upward, until a node is not the child of its recorded parent
        // (an equal-key node, or the root).
        for (clsBTreeNode* child = node; child->parent_; child = child->parent_) {
            clsBTreeNode* parent = child->parent_;
            const int height = 1 + child->Height();
            if (parent->left_ == child)
                parent->leftHeight_ = height;
            else if (parent->right_ == child)
                parent->rightHeight_ = height;
            else
                break;
        }
        return Height();
    }

    auto Key() const { return item_->Key(); }
    T* Item() const { return item_; }
    clsBTreeNode* Parent() const { return parent_; }
    clsBTreeNode* Left() const { return left_; }
    clsBTreeNode* Right() const { return right_; }
    const std::vector<clsBTreeNode*>& Equal() const { return equal_; }
    int LeftHeight() const { return leftHeight_; }
    int RightHeight() const { return rightHeight_; }
    int Height() const { return std::max(leftHeight_, rightHeight_); }
    bool OwnsItem() const { return ownsItem_; }

private:
    // Moves the children and the equal-key nodes into the list.
    void TakeDescendants(std::vector<clsBTreeNode*>& into) {
        if (left_) into.push_back(left_);
        if (right_) into.push_back(right_);
        into.insert(into.end(), equal_.begin(), equal_.end());
        left_ = nullptr;
        right_ = nullptr;
        equal_.clear();
    }

    T* item_;
    clsBTreeNode* parent_ = nullptr;
    clsBTreeNode* left_ = nullptr;
    clsBTreeNode* right_ = nullptr;
    std::vector<clsBTreeNode*> equal_;
    int leftHeight_ = 0;
    int rightHeight_ = 0;
    bool ownsItem_;
};

template <class T> class clsBTree {
public:
    explicit clsBTree(bool ownsItems) : ownsItems_(ownsItems) {}
    virtual ~clsBTree() { Clear(); }
    clsBTree(const clsBTree&) = delete;
    clsBTree& operator=(const clsBTree&) = delete;

    // Adds the item in a new node (owned by the node when the tree owns its
    // items). False, and nothing kept, for a null item.
    bool Add(T* item) {
        if (!item) return false;
        auto* node = new clsBTreeNode<T>(item, ownsItems_);
        if (root_)
            root_->Insert(node);
        else
            root_ = node;
        ++count_;
        return true;
    }

    // Destroys the root, which frees the whole tree.
    void Clear() {
        delete root_;
        root_ = nullptr;
        count_ = 0;
    }

    clsBTreeNode<T>* Root() const { return root_; }
    std::int32_t Count() const { return count_; }
    bool OwnsItems() const { return ownsItems_; }

private:
    clsBTreeNode<T>* root_ = nullptr;
    std::int32_t count_ = 0;
    bool ownsItems_;
};

} // namespace quilbase
