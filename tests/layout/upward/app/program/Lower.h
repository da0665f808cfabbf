#pragma once
// A lower folder reaching up: the layout check must refuse this tree.
#include "shell/Upper.h"
