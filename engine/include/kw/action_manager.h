#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "kw/action.h"

namespace kw {

class Node;

// Runs every node's actions once per frame, in the order the nodes first got one. Nodes are
// held weakly; actions of nodes outside the running scene wait.
class ActionManager {
 public:
  Action* add(Node* target, ActionPtr action);
  void removeAll(Node* target);
  void remove(Node* target, Action* action);
  void removeByTag(Node* target, int tag);
  std::size_t count(const Node* target) const;
  std::size_t totalCount() const;
  void update(double dt);

 private:
  struct Running {
    ActionPtr action;
    double elapsed = 0;
  };
  struct Entry {
    std::weak_ptr<Node> node;
    std::vector<Running> actions;
  };
  std::vector<Node*> order_;
  std::unordered_map<Node*, Entry> entries_;
  std::vector<Node*> targetSnapshot_;  // update's copies of order_ and of one node's actions
  std::vector<ActionPtr> actionSnapshot_;
};

}  // namespace kw
