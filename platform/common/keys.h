// The keys of menu items and shortcuts as every backend answers them: which typed chords a key
// answers (Escape whatever Shift and Ctrl, any other key as it is) and which characters name a
// key.
#pragma once

#include <array>
#include <vector>

#include "platform/window_system.h"

namespace telvar {

// Whether a KeyChord can name the character's key: an upper-case letter, a digit, '=', '+',
// '-', '[', ']' or kEscapeKey.
bool isKeyCharacter(char character);

// The chords a key answers, each for a backend to register: Escape alone and with Shift, Ctrl
// or both; any other key just as it is; none for no key.
std::vector<KeyChord> chordsAnswering(const KeyChord& key);

// Whether typing `typed` answers `key`.
bool answers(const KeyChord& key, const KeyChord& typed);

}  // namespace telvar
