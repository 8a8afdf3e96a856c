// The interface flows against the local services server: each case runs on a device profile read
// from its file as the player reads it, with the session drawing into a window of the profile's
// screen, online.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ServicesServerTest.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/Reachability.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "viewkit/Window.h"

class ServerFlowTest : public ServicesServerTest {
 protected:
  ~ServerFlowTest() override { GetDevice().profile = DeviceProfile(); }

  // The session on the profile of tests/sdk/playerservices/profiles/<profileFile>.
  ZQPrivateSession& Begin(const char* profileFile) {
    std::string error;
    EXPECT_TRUE(GetDevice().profile.LoadFromFile(
        std::string(KORVA_SOURCE_DIR) + "/tests/sdk/playerservices/profiles/" + profileFile,
        &error))
        << error;
    const DeviceProfile& device = GetDevice().profile;
    window = viewkit::MakeView<viewkit::Window>(
        viewkit::Rect(0, 0, device.screenWidthPoints, device.screenHeightPoints));
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.setInterfaceWindow(window.get());
    session.getReachability()->SetStatus(2);
    return session;
  }

  // The path below "/lite/" of the page a controller shows, "-" when it shows none.
  static std::string Path(const ZQGenericTableViewController* page) {
    if (page == nullptr || page->_currentUIDescription == nullptr ||
        !page->_currentUIDescription->_url)
      return "-";
    const std::string url = page->_currentUIDescription->_url->absoluteString();
    return url.substr(url.find("/lite/") + 6);
  }

  std::shared_ptr<viewkit::Window> window;
};
