// The program's windows, created once in their fixed order and wired to the
// application core: the capture frame first, the main window ninth, the
// settings window last.
#pragma once

#include <QString>

#include <memory>

namespace okulon {

class ApplicationCore;
class CaptionNode;
class IDialogs;
class TFormLog;
class TFormP;
class TForm_Pol;
class TForm_Sco9;
class TForm_sot;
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
    TForm_Pol& Stripes() { return *m_stripes; }
    TForm_sot& Channels() { return *m_channels; }
    TForm_Sco9& Structures() { return *m_structures; }

private:
    ApplicationCore& m_core;
    std::unique_ptr<TFormP> m_formP;
    std::unique_ptr<TfAbout> m_about;
    std::unique_ptr<TObr_debug> m_matrix;
    std::unique_ptr<TForm_Pol> m_stripes;
    std::unique_ptr<TFormLog> m_log;
    std::unique_ptr<TForm_sot> m_channels;
    std::unique_ptr<TForm_Sco9> m_structures;
    std::unique_ptr<TForm_PAK> m_prompt;
    std::unique_ptr<TRaspGlaz> m_main;
    std::unique_ptr<TFormSettings> m_settings;
};

} // namespace okulon
