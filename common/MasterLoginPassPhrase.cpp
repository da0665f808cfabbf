/*
 * Returns the pass phrase the build supplies as a macro; the build stops without it.
 */
#include "common/MasterLoginPassPhrase.h"

#ifndef VL_MASTER_LOGIN_PASSPHRASE
#error "VL_MASTER_LOGIN_PASSPHRASE must be set by the build"
#endif

namespace vl {

QString MasterLoginPassPhrase() { return QStringLiteral(VL_MASTER_LOGIN_PASSPHRASE); }

}  // namespace vl
