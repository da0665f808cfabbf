#pragma once

#include "reports/ConfigurationValueTexts.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The texts of the reports' value labels by label name ("lblVLName", "lblWEPKey(2)", "lblDate"),
// read from the controller's records at this moment and turned into text by the configuration
// value texts of `writer` (the detailed or the summary report). Each report places the ones its
// page has. A record the controller does not hand out leaves its fields out; the date is always
// there.
QHash<QString, QString> ReportValueTexts(const clsEthernetController* gobjVL,
                                         ConfigurationValueTexts::ReportWriter writer, const QDate& reportDate);

}  // namespace vl::app
