/*
 * Holds the process's one AppState, built on first call and kept.
 */
#include "program/AppState.h"

namespace vl::app {

AppState& ProgramState()
{
    static AppState state;
    return state;
}

}  // namespace vl::app
