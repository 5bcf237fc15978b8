/*
 * Runs the vehicle showroom, from browsing and buying to loading the race. currentVehicle is the
 * shared state: Next and Previous move it, Update eases the camera and rating bars towards it, and
 * BuyVehicle and Continue act on it. Ownership is cached in vehiclesUnlocked, which Awake sizes
 * and OnEnable fills from DatabaseManager, so browsing needs no database reads. When the showroom
 * is disabled, OnDisable hands the view to the pedestal camera.
 */
#include "game/ui/VehicleSelection.h"

#include <cmath>
#include <cstdio>
#include "game/Activation.h"
#include "game/progress/AchievementRules.h"

#include "game/audio/SoundManager.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/ui/MainMenu.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"

namespace wl {

namespace {
const std::string kBuyText = "Buy: ";
}  // namespace

WL_REGISTER(VehicleSelection) {
  WL_FIELD(selectButton);
  WL_FIELD(buyButton);
  WL_FIELD(modeSelectionPanel);
  WL_FIELD(notEnoughCashPanel);
  WL_FIELD(storePanel);
  WL_FIELD(raceFillBar);
  WL_FIELD(brakeFillBar);
  WL_FIELD(handlingFillBar);
  WL_FIELD(raceText);
  WL_FIELD(brakeText);
  WL_FIELD(handlingText);
  WL_FIELD(priceText);
  WL_FIELD(coinsText);
  WL_FIELD(currentVehicle);
  WL_FIELD(prices);
  WL_FIELD(race);
  WL_FIELD(brake);
  WL_FIELD(handling);
  WL_FIELD(psBuyVehicle);
  WL_FIELD(allVehiclesCamera);
  WL_FIELD(oneVehicleCamera);
  WL_FIELD(lookAtPos2);
  WL_FIELD(percentage);
  WL_FIELD(cameraObj);
  WL_FIELD(lookAtPos);
  WL_FIELD(tempVector);
  WL_RUNTIME(targetPos);
  WL_FIELD(vehicles);
  WL_RUNTIME(pos);
  WL_FIELD(loadingPanel);
  WL_FIELD(loadingSlider);
  WL_FIELD(progressText);
  WL_FIELD(nameText);
  WL_FIELD(names);
  WL_FIELD(lookOffset);
  WL_METHOD(Next);
  WL_METHOD(Previous);
  WL_METHOD(BuyVehicle);
  WL_METHOD(OpenStore);
  WL_METHOD(Back);
  WL_METHOD(CloseNotEnoughCashPanel);
  WL_METHOD(Continue);
}

namespace {
// A vehicle without a rating gives 0, so its bar empties instead of the read running past the
// list.
float RatingAt(const std::vector<float>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0.0f; }
}  // namespace

Vector3 VehicleSelection::VehiclePosition(int i) const {
  if (i >= 0 && i < static_cast<int>(vehicles.size()))
    if (GameObject* g = vehicles[i].get()) return g->transform()->position();
  return Vector3::zero();
}

void VehicleSelection::Awake() {
  // Flags follow the price list, not the vehicle list, so a vehicle beyond the last price has no
  // flag and IsOwned reports it as not owned.
  vehiclesUnlocked.assign(prices.size(), false);
  pos = VehiclePosition(currentVehicle);
  ratingLabel_.reserve(32);
}

void VehicleSelection::OnEnable() {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (Text* t = coinsText.get(); t && db) t->SetText(std::to_string(db->GetCoins()));
  if (currentVehicle >= 0 && currentVehicle < static_cast<int>(vehicles.size()))
    SetActiveIfPresent(vehicles[currentVehicle], true);
  // Read again at each enable, so unlocks stored since the last visit show up. Without a database
  // every flag is false except the first vehicle's, set below.
  for (size_t i = 0; i < vehiclesUnlocked.size(); ++i)
    vehiclesUnlocked[i] = db && db->GetVehicleUnlock(static_cast<int>(i)) != 0;
  if (!vehiclesUnlocked.empty()) vehiclesUnlocked[0] = true;
  targetPos = VehiclePosition(currentVehicle) + tempVector;
  SetActiveIfPresent(allVehiclesCamera, true);
  SetActiveIfPresent(oneVehicleCamera, false);
  ShowName(currentVehicle);
  // The label keeps the vehicle of the last browse, but in the language chosen since.
  if (pricedVehicle_ >= 0) ShowPrice(pricedVehicle_);
  // An id of 0 means no listener is registered. The check keeps repeated enables from adding a
  // second one.
  if (!languageListener_)
    languageListener_ = LocalizationManager::AddLanguageChangeListener([this] {
      if (pricedVehicle_ >= 0) ShowPrice(pricedVehicle_);
    });
}

void VehicleSelection::OnDisable() {
  // The listener captures this component, so it is removed here and does not run while the
  // showroom is off. Clearing the id lets the next OnEnable register again.
  if (languageListener_) LocalizationManager::RemoveLanguageChangeListener(languageListener_);
  languageListener_ = 0;
  SetActiveIfPresent(allVehiclesCamera, false);
  ShowOnPedestal(true);
}

int VehicleSelection::PedestalVehicle(bool browsed) const {
  const DatabaseManager* db = DatabaseManager::instance.get();
  // Asks the database before the cached flags, because the menus can call this before OnEnable has
  // filled them. The first vehicle counts as owned without any lookup.
  auto owned = [&](int i) {
    if (i == 0) return true;
    if (i < 0 || i >= static_cast<int>(vehicles.size())) return false;
    return db ? db->GetVehicleUnlock(i) != 0 : IsOwned(i) != 0;
  };
  // If vehicle 3 was browsed but not bought and the stored choice is an owned vehicle 2, the
  // result is 2; if that is not owned either, it is 0.
  if (browsed && owned(currentVehicle)) return currentVehicle;
  const int stored = db ? db->GetCurrentVehicle() : 0;
  return owned(stored) ? stored : 0;
}

void VehicleSelection::ShowOnPedestal(bool browsed) {
  const Vector3 at = VehiclePosition(PedestalVehicle(browsed));
  if (GameObject* one = oneVehicleCamera.get()) {
    // Clears the turn left from earlier circling, so each showing starts from the same angle.
    one->transform()->SetRotation(Quaternion::identity());
    one->SetActive(true);
    one->transform()->SetPosition(at);
  }
  if (Transform* t = lookAtPos2.get()) t->SetPosition(at);
}

void VehicleSelection::Update() {
  Image* bars[3] = {raceFillBar.get(), brakeFillBar.get(), handlingFillBar.get()};
  Text* labels[3] = {raceText.get(), brakeText.get(), handlingText.get()};
  const float ratings[3] = {RatingAt(race, currentVehicle), RatingAt(brake, currentVehicle),
                            RatingAt(handling, currentVehicle)};
  for (int k = 0; k < 3; ++k) {
    // A missing bar skips its label too, since the label prints the bar's current fill and not the
    // rating itself.
    if (!bars[k]) continue;
    // Each frame closes 5 % of the remaining gap: from 0 towards 0.8 the first step gives 0.04,
    // shown as 4. The number therefore climbs together with the bar.
    bars[k]->fillAmount = Mathf::Lerp(bars[k]->fillAmount, ratings[k], 0.05f);
    if (labels[k]) {
      // Rewritten only when the shown number changes, so steady frames build no strings.
      char number[24];
      std::snprintf(number, sizeof number, "%d", Mathf::RoundToInt(bars[k]->fillAmount * 100.0f));
      ratingLabel_.assign(number);
      ratingLabel_ += percentage;
      if (labels[k]->text != ratingLabel_) labels[k]->text = ratingLabel_;
    }
  }
  targetPos = VehiclePosition(currentVehicle) + tempVector;
  const float dt = Time::deltaTime();
  if (Transform* look = lookAtPos.get())
    look->SetPosition(Vector3::Lerp(look->position(), pos + lookOffset, dt * 15.0f));
  if (Transform* cam = cameraObj.get()) {
    cam->SetPosition(Vector3::Lerp(cam->position(), targetPos, dt * 5.0f));
    if (Transform* look = lookAtPos.get()) cam->LookAt(look);
  }
}

void VehicleSelection::ShowName(int i) {
  if (Text* t = nameText.get())
    t->SetText(i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string());
}

void VehicleSelection::ShowButtonsFor(int i) {
  ShowName(i);
  const bool owned = IsOwned(i) != 0;
  SetActiveIfPresent(selectButton, owned);
  SetActiveIfPresent(buyButton, !owned);
  // The price is written only for a vehicle still to be bought, so pricedVehicle_ can differ from
  // currentVehicle after browsing to an owned one.
  if (!owned) ShowPrice(i);
}

void VehicleSelection::ShowPrice(int i) {
  // Remembered so that OnEnable and the language listener can rewrite the same price in a new
  // language. A vehicle without a price shows 0.
  pricedVehicle_ = i;
  if (Text* t = priceText.get())
    t->SetText(Localized(loc::kBuy, kBuyText) +
               std::to_string(i >= 0 && i < static_cast<int>(prices.size()) ? prices[i] : 0));
}

int VehicleSelection::IsOwned(int i) const {
  return i >= 0 && i < static_cast<int>(vehiclesUnlocked.size()) && vehiclesUnlocked[i] ? 1 : 0;
}

void VehicleSelection::Next() {
  PlayClick();
  const int n = static_cast<int>(vehicles.size());
  if (n == 0) return;
  const bool last = currentVehicle >= n - 1;
  // Must run before currentVehicle changes, because it steps from the old vehicle: one at x = -15
  // puts the look point at x = -30. The last vehicle wraps to the real position of the first. The
  // look point relies on kSpacing while targetPos uses the vehicle's transform, so the display
  // objects must stand that far apart for both to agree.
  pos = last ? VehiclePosition(0) : VehiclePosition(currentVehicle) + Vector3{-kSpacing, 0, 0};
  currentVehicle = last ? 0 : currentVehicle + 1;
  targetPos = VehiclePosition(currentVehicle) + tempVector;
  ShowButtonsFor(currentVehicle);
}

void VehicleSelection::Previous() {
  PlayClick();
  const int n = static_cast<int>(vehicles.size());
  if (n == 0) return;
  const bool first = currentVehicle <= 0;
  // The mirror of Next: one step towards +x, or from the first vehicle round to the last one's
  // real position.
  pos = first ? VehiclePosition(n - 1) : VehiclePosition(currentVehicle) + Vector3{kSpacing, 0, 0};
  currentVehicle = first ? n - 1 : currentVehicle - 1;
  targetPos = VehiclePosition(currentVehicle) + tempVector;
  ShowButtonsFor(currentVehicle);
}

void VehicleSelection::BuyVehicle() {
  PlayClick();
  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db || currentVehicle < 0 || currentVehicle >= static_cast<int>(prices.size())) {
    Debug::LogWarning("showroom: nothing to buy (no store or no price for this vehicle)");
    return;
  }
  const int price = prices[currentVehicle];
  // Coins equal to the price are enough: with a price of 300, a balance of 300 buys and 299 opens
  // the panel. Nothing has been changed by this point.
  if (db->GetCoins() < price) {
    SetActiveIfPresent(notEnoughCashPanel, true);
    return;
  }
  // The cached flag is set along with the stored unlock, so browsing away and back shows the
  // select button without reading the database again.
  if (currentVehicle < static_cast<int>(vehiclesUnlocked.size())) vehiclesUnlocked[currentVehicle] = true;
  db->SetVehicleUnlock(currentVehicle);
  db->SubtractCoins(price);
  if (Text* t = coinsText.get()) t->SetText(std::to_string(db->GetCoins()));
  SetActiveIfPresent(buyButton, false);
  SetActiveIfPresent(selectButton, true);
  if (SoundManager* s = SoundManager::instance.get()) s->PlayOneShotClip(s->purchaseClip);
  AchievementRules::VehicleBought(currentVehicle);
  if (ParticleSystem* ps = psBuyVehicle.get()) {
    ps->transform()->SetPosition(VehiclePosition(currentVehicle));
    ps->Play();
  }
}

// Changes only the cached flags; the next OnEnable fills them from the database again.
void VehicleSelection::MarkAllOwned() {
  for (size_t i = 0; i < vehiclesUnlocked.size(); ++i) vehiclesUnlocked[i] = true;
}

void VehicleSelection::OpenStore() {
  SetActiveIfPresent(storePanel, true);
  PlayClick();
}

void VehicleSelection::Back() {
  gameObject()->SetActive(false);
  SetActiveIfPresent(modeSelectionPanel, true);
  PlayClick();
}

void VehicleSelection::CloseNotEnoughCashPanel() { SetActiveIfPresent(notEnoughCashPanel, false); }

void VehicleSelection::Continue() {
  // Stored before the load starts, so the choice is already in place when the race scene comes up.
  if (DatabaseManager* db = DatabaseManager::instance.get()) db->SetCurrentVehicle(currentVehicle);
  SetActiveIfPresent(loadingPanel, true);
  StartCoroutine(LoadGame());
}

Routine VehicleSelection::LoadGame() {
  // Waits a frame so the loading panel that Continue just switched on can be drawn before the load
  // begins.
  co_await NextFrame{};
  gameLoad_ = SceneManager::LoadSceneAsync("game");
  if (!gameLoad_) co_return;
  // Ends on success or failure, since a failed load may never report that it is done. The label
  // cuts off fractions, so 0.427 reads 42%.
  while (!gameLoad_->isDone() && !gameLoad_->failed()) {
    const float p = gameLoad_->progress();
    if (Text* t = progressText.get()) t->SetText(std::to_string(static_cast<int>(p * 100.0f)) + "%");
    if (Slider* s = loadingSlider.get()) s->SetValueWithoutNotify(p);
    co_await NextFrame{};
  }
  if (gameLoad_->failed()) {
    Debug::LogError("showroom: the race scene could not be loaded");
    // Takes the panel away after a failed load, so the player is back at the showroom and can try
    // again.
    SetActiveIfPresent(loadingPanel, false);
  }
}

}  // namespace wl
