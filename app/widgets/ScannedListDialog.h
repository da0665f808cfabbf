#pragma once

#include "widgets/RefreshedListDialog.h"

class QPushButton;
class QShowEvent;

namespace vl::app {

class DeviceListGrid;

// A refreshed list of what the connected device hears on the air (networks, peer units), from
// which the operator picks one: the grid flxVL and the buttons "Clear List", "Select" and
// "Cancel". Select, Enter in the grid and (by the window's own rule) a double-click copy the
// chosen row and close; Cancel and the close box close without a choice; Escape closes nothing.
// Each opening starts with an empty grid and the first refresh a short time after.
//
// A window supplies its grid's columns (InitializeGrid), the copy of the chosen row
// (CopySelectedRow), its refresh, and its click, double-click and Clear List handling.
class ScannedListDialog : public RefreshedListDialog {
    Q_OBJECT
public:
    // Handlers, public so that tests drive them as the operator would.
    void flxVL_KeyPress(int KeyAscii);
    void cmdSelect_Click();
    void cmdCancel_Click();

    // Controls, by the names the program uses for them.
    DeviceListGrid* flxVL = nullptr;
    QPushButton* cmdRescan = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdCancel = nullptr;

    ListRefreshTimings m_timings;
    bool m_loaded = false;

protected:
    ScannedListDialog(QWidget* owner, const QString& name, const QString& title, int columns,
                      ListRefreshTimings timings);

    // Once the window's own set-up is done: writes the headers and lays out the grid and the
    // buttons in the designed client size, or more where the font needs it.
    void BuildList(int clientWidthTwips, int clientHeightTwips);

    // Empties the grid and writes its header row.
    virtual void InitializeGrid() = 0;
    // Select: copies the chosen row into the program-wide record (nothing for the header row).
    virtual void CopySelectedRow() = 0;
    virtual void trmSendUDP_Timer() = 0;
    virtual void flxVL_Click(int mouseRow, int mouseCol) = 0;
    virtual void flxVL_DblClick() = 0;
    virtual void cmdRescan_Click() = 0;

    void Form_Unload() override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Form_Load();
};

}  // namespace vl::app
