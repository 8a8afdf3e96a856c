// The table view of the server pages, which remembers whether a finger is on it (the pull tab
// reads it before it scrolls), and a text field that can hand its touches on first.
#pragma once

#include <string>

#include "viewkit/TableView.h"
#include "viewkit/TextField.h"

class ZQGenericTableView : public viewkit::TableView {
 public:
  explicit ZQGenericTableView(const viewkit::Rect& frame = viewkit::Rect(), int style = 0)
      : TableView(frame, style) {}
  std::string ClassName() const override { return "ZQGenericTableView"; }
  bool isTouching() const { return _isTouching; }
  void touchesBegan(const std::vector<viewkit::Touch>& touches) override;
  void touchesEnded(const std::vector<viewkit::Touch>& touches) override;
  void touchesCancelled(const std::vector<viewkit::Touch>& touches) override;

 private:
  bool _isTouching = false;
};

class ZQTextField : public viewkit::TextField {
 public:
  using TextField::TextField;
  std::string ClassName() const override { return "ZQTextField"; }
  bool passThroughEvents = false;
  void touchesBegan(const std::vector<viewkit::Touch>& touches) override;
  void touchesEnded(const std::vector<viewkit::Touch>& touches) override;
};
