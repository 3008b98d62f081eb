#pragma once
// One row of the servers table: the project with its folder icon and tool, the app it was opened in, its
// ports, its status word, its memory and a Stop button; a hairline along its bottom edge. Its context menu
// shows the project folder in the file manager.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Dev/DevServer.hpp"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace quorvel {

class StatusWord;

class DevServerRow : public QWidget {
public:
    static constexpr int height = 44;
    static constexpr int openedInWidth = 180;
    // Three five-digit ports in the monospaced font need about 140 points; the status word gives up 16 for them.
    static constexpr int portWidth = 146;
    static constexpr int statusWidth = 174;
    static constexpr int memoryWidth = 80;
    static constexpr int stopWidth = 76;
    static constexpr int projectInset = 10;

    struct Actions {
        std::function<void(const DevServer&)> stop;
        std::function<void(const DevServer&)> showProject;
    };

    DevServerRow(const DevServer& server, const QString& status, Tone tone, Actions actions,
                 QWidget* parent = nullptr);

    const DevServer& server() const { return server_; }
    QAbstractButton* stopButton() const { return stop_; }
    const QString& statusText() const { return status_; }
    const QString& portText() const { return ports_; }

    // The heading row above the rows: the column titles and a hairline.
    static QWidget* heading();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DevServer server_;
    Actions actions_;
    QString status_;
    QString ports_;
    QAbstractButton* stop_ = nullptr;
};

} // namespace quorvel
