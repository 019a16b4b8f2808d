// A fake of the shell services for engine tests: records every message, prompt
// and progress call, and answers questions and prompts from a script.
#pragma once

#include "services/services.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class FakeServices {
public:
    struct TMessage {
        TMessageKind Kind;
        std::string Text;
    };
    struct TBox {
        std::string Text;
        std::string Caption;
        TMessageBoxStyle Style;
    };
    struct TPrompt {
        std::string Prompt;
        std::string Shown; // the text the dialog opened with
        int MaxLength;
        int Kind;
    };

    // Installs itself over the service hooks; the destructor puts back the
    // headless table and clears AbortRequested.
    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // Scripted answers, used in order; when the script runs out a question gets
    // its default answer (No / Cancel / OK) and a prompt is cancelled.
    void AnswerMessage(int ButtonId) { MessageAnswers.push_back(ButtonId); }
    void AnswerPrompt(const std::string& Text) { PromptAnswers.push_back({ true, Text }); }
    void CancelPrompt() { PromptAnswers.push_back({ false, {} }); }
    void AnswerFile(const std::string& Path) { FileAnswers.push_back({ true, Path }); }
    void CancelFile() { FileAnswers.push_back({ false, {} }); }
    void AnswerNameList(int Index) { NameListAnswers.push_back(Index); }
    // Sets AbortRequested at the Nth call of StepProgress (1-based).
    void AbortAtStep(int Step) { AbortStep = Step; }

    std::vector<TMessage> Messages;
    std::vector<TBox> Boxes;
    std::vector<TPrompt> Prompts;
    std::vector<std::string> FileTitles;
    std::vector<std::string> ProgressTitles;
    std::vector<std::string> StatusLines; // StatusMessage at every UpdateStatusLine
    std::int32_t ProgressTotal = 0;
    int ProgressSteps = 0;
    int ProgressEnds = 0;
    int Polls = 0;
    int Beeps = 0;
    int BusyDepth = 0;
    int OutOfMemoryCalls = 0;

    // The texts of the messages shown, in order.
    std::vector<std::string> MessageTexts() const;

private:
    struct TScripted {
        bool Ok;
        std::string Text;
    };
    std::deque<int> MessageAnswers;
    std::deque<TScripted> PromptAnswers;
    std::deque<TScripted> FileAnswers;
    std::deque<int> NameListAnswers;
    int AbortStep = 0;

    friend struct FakeServicesHooks;
};
