/*
 * Fills a list view with apps and shows the page's button only while that list has entries. Start
 * in the base class calls beforeCache, which adds the built-in entries, before any catalogue is
 * loaded; updateUI later swaps them for catalogue entries as their icons become ready.
 */
#include "game/promo/MoreAppsHandler.h"

#include "platform/core/Application.h"
#include "platform/core/Scene.h"

namespace wl {

WL_REGISTER_STRUCT(StaticAppItem) {
  WL_FIELD(icon);
  WL_FIELD(name);
  WL_FIELD(id);
}

WL_REGISTER(MoreAppsStaticItems) {
  WL_FIELD(android);
  WL_FIELD(ios);
}

WL_REGISTER(MoreAppsHandler) {
  WL_FIELD(_moreAppsBtn);
  WL_FIELD(list);
}

bool MoreAppsHandler::_updatesChecked = false;

ListView* MoreAppsHandler::listView() const {
  if (ListView* l = list.get()) return l;
  return GetComponent<ListView>();
}

void MoreAppsHandler::showButton() {
  ListView* l = listView();
  if (Button* b = _moreAppsBtn.get()) b->gameObject()->SetActive(l && l->itemCount() > 0);
}

void MoreAppsHandler::beforeCache() {
  if (Button* b = _moreAppsBtn.get()) b->gameObject()->SetActive(false);
  loadStaticItems();
}

void MoreAppsHandler::loadStaticItems() {
  auto* items = GetComponent<MoreAppsStaticItems>();
  if (!items) return;
  if (ListView* l = listView()) {
    for (const StaticAppItem& e : items->android)
      if (e.id != Application::identifier()) l->AddItem(e.icon.get(), e.name, getBtnAction(e.id));
  }
  showButton();
  Destroy(items, 0.1f);
}

Routine MoreAppsHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    error("desciptor is NULL");
    co_return;
  }
  bool cleared = false;
  for (int i = 0; i < _currentDesc->AppsCount; ++i) {
    bool ready = false;
    co_await ensureIcon(i, forceReplace, true, &ready);
    if (!ready) continue;
    // Looked up again after each wait, since frames may have passed and the view may be gone.
    ListView* l = listView();
    if (!l) continue;
    // The built-in entries (or the previous catalogue's) go once the first new entry is ready.
    if (!cleared) {
      // If no icon becomes ready, this is not reached and the earlier entries stay.
      l->Clear();
      cleared = true;
    }
    const AppItem& item = _currentDesc->Items[static_cast<size_t>(i)];
    if (item.Id != Application::identifier())
      l->AddItem(iconTexture(i), promo::ShownTitle(item.AppTitle, 36), getBtnAction(item.Id));
  }
  showButton();
  // After a first download `forceReplace` is false as well; the flag set in checkForUpdates is
  // what stops a second check there.
  if (!forceReplace && !updatesChecked()) checkForUpdates();
}

}  // namespace wl
