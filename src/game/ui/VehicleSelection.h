// The vehicle showroom: a row of display vehicles that the camera glides along (framing the one on
// show from its front three-quarter), its name, rating bars, buying with coins, and the continue
// button that loads the race with a progress bar. The main menu's pedestal shows an owned bike.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace wl {

class VehicleSelection : public Behaviour {
 public:
  WL_COMPONENT(VehicleSelection, Behaviour)
  static constexpr float kSpacing = 15.0f;  // the display row: each next index 15 units towards -x

  Ref<GameObject> selectButton;
  Ref<GameObject> buyButton;
  Ref<GameObject> modeSelectionPanel;
  Ref<GameObject> notEnoughCashPanel;
  Ref<GameObject> storePanel;
  Ref<Image> raceFillBar;
  Ref<Image> brakeFillBar;
  Ref<Image> handlingFillBar;
  Ref<Text> raceText;
  Ref<Text> brakeText;
  Ref<Text> handlingText;
  Ref<Text> priceText;
  Ref<Text> coinsText;
  int currentVehicle = 0;
  // Owned flags, one per price; not reflected (a packed bool vector has no addressable elements).
  std::vector<bool> vehiclesUnlocked;
  std::vector<int> prices;
  std::vector<float> race;
  std::vector<float> brake;
  std::vector<float> handling;
  Ref<ParticleSystem> psBuyVehicle;
  Ref<GameObject> allVehiclesCamera;
  Ref<GameObject> oneVehicleCamera;
  Ref<Transform> lookAtPos2;
  std::string percentage = " %";
  Ref<Transform> cameraObj;
  Ref<Transform> lookAtPos;
  Vector3 tempVector;
  Vector3 targetPos;
  std::vector<Ref<GameObject>> vehicles;
  Vector3 pos;
  Ref<GameObject> loadingPanel;
  Ref<Slider> loadingSlider;
  Ref<Text> progressText;
  Ref<Text> nameText;              // the name of the bike on show
  std::vector<std::string> names;  // one per vehicle
  Vector3 lookOffset;              // the camera looks this far above a vehicle's origin

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Next();
  void Previous();
  void BuyVehicle();
  void OpenStore();
  void Back();
  void CloseNotEnoughCashPanel();
  void Continue();

  // The day-6 daily reward while the showroom is shown: every flag owned.
  void MarkAllOwned();
  // 1 when vehicle i is owned (for dumps and tests); 0 otherwise or out of range.
  int IsOwned(int i) const;
  // The bike the main menu's pedestal shows: the one last on show if the player owns it (only
  // after a browse), else the stored current vehicle if owned, else the first (always owned).
  int PedestalVehicle(bool browsed) const;
  // Turns the menus' circling camera to the pedestal's bike (the menus' start: before any browse).
  void ShowOnPedestal(bool browsed = false);

 private:
  Vector3 VehiclePosition(int i) const;
  void ShowButtonsFor(int i);
  // Writes the price label for vehicle i in the current language.
  void ShowPrice(int i);
  void ShowName(int i);
  Routine LoadGame();
  std::shared_ptr<AsyncOperation> gameLoad_;
  std::string ratingLabel_;
  int pricedVehicle_ = -1;  // whose price the label shows (-1: none yet)
  int languageListener_ = 0;
};

}  // namespace wl
