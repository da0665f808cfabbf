#pragma once

#include <QDialog>
#include <QPointer>
#include <QtGlobal>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The modal "System Details" window: the connected device's firmware and radio-card versions,
// WEP capability, channel range, up time and five device features, read once when it opens and
// not refreshed while it is open. A field whose source cannot be read keeps its empty content.
class frmDetailedSystemInformation : public QDialog {
    Q_OBJECT
public:
    // `gobjVL` is the program's controller (none: every field stays empty); `glngFirmwareBuildLevel`
    // the connected firmware's build level, against which the features are shown.
    frmDetailedSystemInformation(clsEthernetController* gobjVL, qint32 glngFirmwareBuildLevel, QWidget* owner);

    // Fills every field from the controller's records, its up-time query and the build level.
    void ShowSystemDetails();

    std::array<QGroupBox*, 3> Frame1{};
    std::array<QLabel*, 7> lbl{};
    QLabel* Label1 = nullptr;
    QLineEdit* txtFirmwareVersion = nullptr;
    QLineEdit* txtSystemUpTime = nullptr;
    QLineEdit* txtPrimaryVersion = nullptr;
    QLineEdit* txtNICVersion = nullptr;
    QLineEdit* txtStationVersion = nullptr;
    QLineEdit* txtWEPSupport = nullptr;
    QLineEdit* txtChannelSupport = nullptr;
    // The feature labels, in the order of SystemFeatures().
    QLabel* txtDisableFlowThru = nullptr;
    QLabel* txtBarGraph = nullptr;
    QLabel* txtFilterDHCPBCAST = nullptr;
    QLabel* txtFile_ZN_Broadcast = nullptr;
    QLabel* lblAuto_LT_Reporting = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void BuildControls();
    void Form_Load(QWidget* owner);
    void cmdOK_Click();
    std::array<QLabel*, 5> FeatureLabels() const;

    QPointer<clsEthernetController> m_gobjVL;
    qint32 m_glngFirmwareBuildLevel;
};

}  // namespace vl::app
