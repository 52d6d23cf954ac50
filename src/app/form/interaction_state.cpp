/*
 * Holds the storage for the flags and anchor the mouse handlers share.
 */
#include "app/form/interaction_state.h"

std::uint8_t Calculating = 0;
std::uint8_t EraseSelecting = 0;
TPoint EraseAnchor {};
