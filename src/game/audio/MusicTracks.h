// The game's music, composed here from a few committed choices per track (tempo, key, mode, chord
// progression, a seed for the tunes) and synthesised at run time on a helper thread: one menu
// track and three race tracks, each over two minutes long before it comes round again.
#pragma once

#include <vector>

namespace wl::music {

constexpr int kTracks = 4;  // 0 the menus, 1..3 racing
constexpr int kMenuTrack = 0;
constexpr int kRate = 22050;  // plenty for synthesised parts, half the memory of full rate

const char* TrackName(int track);
// The track's samples, mono -1..1 at kRate, made to loop. The same every time.
std::vector<float> Compose(int track);
// Seconds in one of the track's bars.
float BarSeconds(int track);
// The race track a level plays.
inline int RaceTrack(int level) { return 1 + ((level % 3) + 3) % 3; }

}  // namespace wl::music
