// Taking the drawing angle from the drawing: the dialogs step aside while the angle is picked.
#pragma once

#include <initializer_list>

class CDialog;

// Hides the dialogs (in the order given), asks for the angle at the command line, and shows
// them again in the opposite order. True with the angle in degrees when one was given; false
// (and `degrees` unchanged) when the pick was cancelled.
bool PickAngleDegrees(std::initializer_list<CDialog*> hide, double& degrees);
