/*
 * Matches typed chords against a key in two ways, as a list to register and as a direct
 * comparison; both must accept the same chords.
 */
#include "platform/common/keys.h"

namespace telvar {

bool isKeyCharacter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
           character == '=' || character == '+' || character == '-' || character == '[' ||
           character == ']' || character == kEscapeKey;
}

std::vector<KeyChord> chordsAnswering(const KeyChord& key) {
    if (!isKeyCharacter(key.character)) return {};
    if (key.character != kEscapeKey) return {key};
    return {KeyChord{kEscapeKey, false, false}, KeyChord{kEscapeKey, true, false},
            KeyChord{kEscapeKey, false, true}, KeyChord{kEscapeKey, true, true}};
}

bool answers(const KeyChord& key, const KeyChord& typed) {
    // Without the first test, two equal characters that name no key, such as two lower-case
    // letters, would match.
    if (!isKeyCharacter(key.character) || key.character != typed.character) return false;
    if (key.character == kEscapeKey) return true;
    return key.shift == typed.shift && key.control == typed.control;
}

}  // namespace telvar
