#pragma once

#include "platform/VBTimer.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <QPointer>

#include <array>
#include <optional>
#include <span>

class QLabel;
class QProgressBar;
class QTableWidget;

namespace vl::link {

// The component's progress window for settings writes, firmware writes and resets: a list of the
// operation's tasks with a marker, the task text, its status and its expected duration, and a bar
// that fills in about the active task's expected time and starts again. It stays on top and takes
// the focus back when it loses it. Creating it loads it (the list is empty); deleting it unloads it.
// Below the bar it can show a line of its own saying that the unit does not answer (the rule is
// ProgressSession's); the window is a line higher while it shows.
class frmProgress : public QWidget {
    Q_OBJECT
public:
    // Row status values of UpdateRow.
    enum RowStatus : qint32 { Row_Active = 1, Row_Complete = 2, Row_Failure = 3 };

    explicit frmProgress(QWidget* parent = nullptr);
    ~frmProgress() override;

    // Empties the task list and restores the geometry and the header row.
    void ClearList();
    // Appends a task row; always true.
    bool AddNewRow(const QString& task, qint32 expectedMs);
    // Sets the status of task row `row` (from 0). False, and nothing changed, for a row that
    // was not added.
    bool UpdateRow(qint32 row, qint32 status);

    // Shows or hides the line saying that the unit does not answer.
    void ShowNoAnswer(bool shown);
    bool NoAnswerShown() const { return m_noAnswerShown; }
    static QString NoAnswerText();

    // The controls.
    QTableWidget* flxVL() const { return m_flxVL; }
    QProgressBar* prbFlash() const { return m_prbFlash; }
    VBTimer* tmrFlash() const { return m_tmrFlash; }
    QLabel* lblNoAnswer() const { return m_lblNoAnswer; }

    // The layout in twips; on screen a twip is 1/15 pixel, enlarged evenly when the font in use
    // needs more room than that gives.
    qint32 WindowHeightTwips() const;
    qint32 GridHeightTwips() const { return m_gridHeight; }
    qint32 ProgressTopTwips() const { return m_progressTop; }
    double LayoutScale() const { return m_scale; }

    // Number of task rows added since the window was loaded.
    qint32 RowCount() const { return m_lngRowCount; }
    // The marker shown in column 0 of a task row: 0 none, else a picture index 1-3.
    int RowMarker(qint32 row) const;

    // ImageList1: picture 1 active, 2 complete, 3 failure, drawn at `size` pixels square.
    static QPixmap MarkerPicture(int index, int size);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_LostFocus();
    void tmrFlash_Timer();
    void ToggleTopMost();
    void StartProgress(qint32 expectedMs);
    void StopProgress();
    void ClearRowMarkers(qint32 row);

    void SetMarker(qint32 row, int picture);
    void SetStatusText(qint32 row, const QString& text);
    void ApplyGeometry();
    double ScaleForContents() const;

    QTableWidget* m_flxVL = nullptr;
    QProgressBar* m_prbFlash = nullptr;
    VBTimer* m_tmrFlash = nullptr;
    QLabel* m_lblNoAnswer = nullptr;

    qint32 m_lngRowCount = 0;
    qint32 m_windowHeight = 0;
    qint32 m_gridHeight = 0;
    qint32 m_progressTop = 0;
    double m_scale = 1.0;
    bool m_refocusQueued = false;
    bool m_noAnswerShown = false;
};

// One task row of an operation: its text and expected duration.
struct ProgressTask {
    const char* text;
    qint32 expectedMs;
};

// The progress window for the length of one operation (every settings write, firmware write and
// reset shows one): loaded, shown without waiting, given the wait cursor and its task rows;
// unloaded when the session ends, however the operation ends.
//
// A unit that does not answer is said so while the operation retries, which goes on as it would:
// the window shows its line (frmProgress::ShowNoAnswer) while the unit owes a reply given up
// (UnitOwingMs, Packets.h) and has sent nothing for settingsPingWait (Timings.h) since it began to
// owe it or since its last bytes, whichever is later; it takes the line away as soon as the unit
// sends something or owes nothing. So a request within its own wait is not judged (an erase may
// rightly take many seconds), nor a unit slow to answer a check that the next check then waits
// for, nor one working through a backlog. The window looks at every arrival on the command socket
// and every 50 ms. Except:
//  - while a restart is awaited (RestartAwaited: a reboot request went out), the unit's silence
//    is the restart asked for, and the line is not shown.
class ProgressSession {
public:
    explicit ProgressSession(std::span<const ProgressTask> tasks);
    ~ProgressSession();
    ProgressSession(const ProgressSession&) = delete;
    ProgressSession& operator=(const ProgressSession&) = delete;

    void Update(qint32 row, frmProgress::RowStatus status);
    // The row's step ended: `done` marks it Complete, otherwise Failure. Returns `done`.
    bool Finish(qint32 row, bool done);

private:
    // Shows or hides the line by the rule above.
    void LookAtTheUnit();

    QPointer<frmProgress> m_window;
    VBTimer m_unitWatch;
};

// Marks, for its scope, that the unit was asked to restart (ProgressSession's exception).
class RestartAwaited {
public:
    RestartAwaited();
    ~RestartAwaited();
    RestartAwaited(const RestartAwaited&) = delete;
    RestartAwaited& operator=(const RestartAwaited&) = delete;

    // Whether one is in force.
    static bool Now();
};

}  // namespace vl::link
