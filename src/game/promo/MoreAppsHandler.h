// The "More games" page: a scrolling list of every catalogue app but the game itself, starting
// from a built-in list that comes with the scene. The button that opens the page shows only while
// the list holds something.
#pragma once

#include <string>
#include <vector>

#include "game/promo/PromoHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"

namespace wl {

struct StaticAppItem {
  WL_STRUCT(StaticAppItem)
  Ref<Texture> icon;
  std::string name;
  std::string id;  // the package id on the store
};

// The built-in entries, on the handler's object; removed once they have been added.
class MoreAppsStaticItems : public Behaviour {
 public:
  WL_COMPONENT(MoreAppsStaticItems, Behaviour)
  std::vector<StaticAppItem> android;
  std::vector<StaticAppItem> ios;  // the other platform's list, which the game does not read
};

class MoreAppsHandler : public PromoHandler {
 public:
  WL_COMPONENT(MoreAppsHandler, PromoHandler)
  Ref<Button> _moreAppsBtn;
  // The list to fill; without one, the list view on the handler's object.
  Ref<ListView> list;
  static bool _updatesChecked;

  Routine updateMoreAppsPage(std::string responseJson) { return applyDownloaded(std::move(responseJson)); }
  Routine updateUI(bool forceReplace) override;
  void loadStaticItems();

  bool& updatesChecked() const override { return _updatesChecked; }
  const char* logPrefix() const override { return "MoreAppsPage: "; }
  const char* iconPrefix() const override { return "MoreAppIcon_"; }
  const char* descriptorFile() const override { return "MoreAppsDescriptor.json"; }

 protected:
  std::unique_ptr<CrossPromoDescriptor> newDescriptor() const override {
    return std::make_unique<MoreAppsDescriptor>();
  }
  void beforeCache() override;

 private:
  ListView* listView() const;
  void showButton();
};

}  // namespace wl
