// The desktop stand-in behind all three ad networks and the remote settings: one in-process
// service that behaves as a network does. Loads finish after the `adLatency` setting (seconds of
// unscaled play, so headless runs stay repeatable), fills and shows fail when the settings say so,
// interstitials come no faster than `adInterstitialGapSeconds` allows, and what it shows is the
// game's own house ads (HouseAds.h), drawn with the game's widgets over everything:
//
// - a banner strip at the requested position and size;
// - an interstitial: a full-screen card whose Close button becomes active after 3 seconds;
// - a rewarded video: a full-screen card with a progress bar, the seconds left, Skip (no reward)
//   and, once it has run to the end, Close (the reward).
//
// While a full-screen card shows, the app is covered (Engine::SetCovered: the scenes get no
// frames, the time scale is left alone), its sound is paused (AudioListener::pause, so it comes
// back at the player's own volume) and the card's canvas is modal (nothing behind it can be
// pressed). Scripts press the card's buttons as "HouseAdCard.Skip" and "HouseAdCard.Close"; Close
// is also the card's way out (Escape, the pad's B) once it is active.
//
// The service's worker thread delivers the native ad loader's loaded event (as the real SDK does,
// off the main thread; the main thread waits for that delivery so runs stay repeatable) and
// answers the connectivity ping on a loopback port of its own, the default ping target.
// Nothing leaves the machine.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

// The full-screen card's buttons (the service builds the card and keeps it up to date).
class HouseAdCard : public Behaviour {
 public:
  WL_COMPONENT(HouseAdCard, Behaviour)
  void Skip();
  void Close();
};

// Inspection for tests and the trace.
struct LocalAdService {
  // "interstitial", "video" or "" when no full-screen card shows.
  static std::string cardShowing();
  static bool bannerVisible();
  // The banner strip's rectangle in reference pixels (1280x720, origin top-left), when shown.
  static bool bannerRect(float& x, float& y, float& w, float& h);
  // The loopback address the service answers pings on.
  static std::string pingAddress();
  // Loads requested from each network since the engine started (admob, vidnet, applovin).
  static int loadsRequested(const std::string& network);
};

}  // namespace wl
