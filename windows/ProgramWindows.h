// The program's windows, created once in their fixed order and wired to the
// application core: the capture frame first, the main window ninth, the
// settings window last.
#pragma once

#include <QString>

#include <memory>

namespace okulon {

// Forward declarations suffice for the members below because the constructor and destructor are
// defined in the .cpp file, where the window types are complete.
class ApplicationCore;
class CaptionNode;
class IDialogs;
class EventLogWindow;
class CaptureFrameWindow;
class StripesWindow;
class StructuresWindow;
class ChannelsWindow;
class CalibrationPromptWindow;
class SettingsWindow;
class MatrixWindow;
class MainWindow;
class AboutWindow;
class RecognitionCheckWindow;
class RecognitionCheckResultWindow;
class ViewSignals;

class ProgramWindows {
public:
    ProgramWindows(ApplicationCore& core, ViewSignals& views, IDialogs& dialogs);
    // Must stay out of line: destroying a unique_ptr needs the complete window type.
    ~ProgramWindows();

    // The constructor fills every pointer behind these accessors, so they do not test for null.
    // The references they return are valid only as long as this object lives.
    MainWindow& Main() { return *m_main; }
    CaptureFrameWindow& CaptureFrame() { return *m_formP; }
    SettingsWindow& Settings() { return *m_settings; }
    EventLogWindow& Log() { return *m_log; }
    AboutWindow& About() { return *m_about; }
    CalibrationPromptWindow& Prompt() { return *m_prompt; }
    MatrixWindow& Matrix() { return *m_matrix; }
    StripesWindow& Stripes() { return *m_stripes; }
    ChannelsWindow& Channels() { return *m_channels; }
    StructuresWindow& Structures() { return *m_structures; }
    RecognitionCheckWindow& Check() { return *m_check; }
    RecognitionCheckResultWindow& CheckResult() { return *m_checkResult; }

private:
    ApplicationCore& m_core;
    // Declared in creation order, and so destroyed in reverse: the main window goes before the
    // secondary windows it points to, and the capture frame goes last. Keep this order in step
    // with the constructor.
    std::unique_ptr<CaptureFrameWindow> m_formP;
    std::unique_ptr<AboutWindow> m_about;
    std::unique_ptr<MatrixWindow> m_matrix;
    std::unique_ptr<StripesWindow> m_stripes;
    std::unique_ptr<EventLogWindow> m_log;
    std::unique_ptr<ChannelsWindow> m_channels;
    std::unique_ptr<StructuresWindow> m_structures;
    std::unique_ptr<CalibrationPromptWindow> m_prompt;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<SettingsWindow> m_settings;
    std::unique_ptr<RecognitionCheckWindow> m_check;
    std::unique_ptr<RecognitionCheckResultWindow> m_checkResult;
};

} // namespace okulon
