#pragma once
#include "program/Lower.h"
