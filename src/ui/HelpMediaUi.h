// The help menu, the manual window FHlp and the media menu of the
// calculation window.
#pragma once
#include <QObject>
#include <QPointer>
#include <memory>

class QTextBrowser;
class QWidget;

namespace miqor {

class FMain;
class Help;
class Media;
class Player;

class HelpMediaUi : public QObject {
    Q_OBJECT
public:
    explicit HelpMediaUi(FMain& w);
    ~HelpMediaUi() override;

    Help& help() { return *help_; }
    Media& media() { return *media_; }
    QWidget* FHlp() const { return fhlp_; }
    QTextBrowser* manualView() const { return view_; }

    void HlpKyWrdTr();  // F1: the manual at the word at the caret
    void HlpHtml();     // the contents
    void HlpUCd();
    void MCIFlOpn();
    void MCIFlOpnPath(const QString& path);  // the dialog's answer

private:
    void showManual();
    FMain& w_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<Help> help_;
    std::unique_ptr<Media> media_;
    QPointer<QWidget> fhlp_;
    QTextBrowser* view_ = nullptr;
};

}  // namespace miqor
