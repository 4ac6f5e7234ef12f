// The program's windows, created once in their fixed order and wired to the
// application core: the capture frame first, the main window ninth, the
// settings window last.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace okulon {

class ApplicationCore;
class CaptionNode;
class IDialogs;
class TFormLog;
class TFormP;
class TForm_PAK;
class TFormSettings;
class TObr_debug;
class TRaspGlaz;
class TfAbout;
class ViewSignals;

class ProgramWindows {
public:
    ProgramWindows(ApplicationCore& core, ViewSignals& views, IDialogs& dialogs);
    ~ProgramWindows();

    TRaspGlaz& Main() { return *m_main; }
    TFormP& CaptureFrame() { return *m_formP; }
    TFormSettings& Settings() { return *m_settings; }
    TFormLog& Log() { return *m_log; }
    TfAbout& About() { return *m_about; }
    TForm_PAK& Prompt() { return *m_prompt; }
    TObr_debug& Matrix() { return *m_matrix; }

    // Caption lines of the windows still to come.
    static constexpr int StripesCaptionLines = 1;
    static constexpr int ChannelsCaptionLines = 4;

private:
    ApplicationCore& m_core;
    std::vector<std::unique_ptr<CaptionNode>> m_captionHolders;
    std::unique_ptr<TFormP> m_formP;
    std::unique_ptr<TfAbout> m_about;
    std::unique_ptr<TObr_debug> m_matrix;
    std::unique_ptr<TFormLog> m_log;
    std::unique_ptr<TForm_PAK> m_prompt;
    std::unique_ptr<TRaspGlaz> m_main;
    std::unique_ptr<TFormSettings> m_settings;
};

} // namespace okulon
