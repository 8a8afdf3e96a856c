// The generic table page: a server page drawn as a table of skinned rows. For now only what
// the skinned view asks of it: it is a skinned-view delegate that hears when a row's remote
// image is ready.
#pragma once

#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/ViewController.h"

class ZQGenericTableViewController : public viewkit::ViewController, public ZQSkinnedViewDelegate {
 public:
  void skinnedViewButtonPressedWithId(ZQSkinnedView&, const std::string&, const std::string&,
                                      const std::optional<std::string>&) override {}
  void dataForRowReady(ZQSkinnedView&) override { ++m_RowsReady; }
  int rowsReady() const { return m_RowsReady; }

 private:
  int m_RowsReady = 0;
};
