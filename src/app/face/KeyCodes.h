#pragma once
// Qt keys as the instrument's key codes (the codes the key handler tests: F5 = 116 ... F8 = 119).

// The key code of a Qt key; 0 for a key without one.
int QtKeyToKeyCode(int qtKey);
