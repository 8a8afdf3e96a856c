/*
 * Records whether a finger is on the table before the stock touch handling runs, and lets the text
 * field hand a touch to the next responder before handling it itself.
 */
#include "playerservices/ui/ZQGenericTableView.h"

void ZQGenericTableView::touchesBegan(const std::vector<viewkit::Touch>& touches) {
  _isTouching = true;
  TableView::touchesBegan(touches);
}

void ZQGenericTableView::touchesEnded(const std::vector<viewkit::Touch>& touches) {
  _isTouching = false;
  TableView::touchesEnded(touches);
}

void ZQGenericTableView::touchesCancelled(const std::vector<viewkit::Touch>& touches) {
  // A cancelled touch gets no ended call, so without this the flag would stay set after the finger
  // is gone.
  _isTouching = false;
  TableView::touchesCancelled(touches);
}

void ZQTextField::touchesBegan(const std::vector<viewkit::Touch>& touches) {
  if (passThroughEvents)
    if (viewkit::Responder* next = NextResponder()) next->touchesBegan(touches);
  TextField::touchesBegan(touches);
}

void ZQTextField::touchesEnded(const std::vector<viewkit::Touch>& touches) {
  if (passThroughEvents)
    if (viewkit::Responder* next = NextResponder()) next->touchesEnded(touches);
  TextField::touchesEnded(touches);
}
