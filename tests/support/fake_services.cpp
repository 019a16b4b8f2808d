// The scripted fake of the shell services.
#include "tests/support/fake_services.h"

namespace {
// Gives engine code scripted answers in place of dialogs and records what it asked. The
// FakeServices constructor stores itself in Current and installs a hook table; the hooks capture
// nothing, so they reach the recording lists and answer queues through Current. Messages, file
// dialogs and value prompts are recorded first, then answered from the front of a queue, or with a
// default once that queue is empty. As Current is a single pointer, one FakeServices may live at a
// time.
FakeServices* Current = nullptr;

int DefaultAnswer(TMessageKind Kind)
{
    switch (Kind) {
    case mk_YesNo:
        return id_No;
    case mk_YesNoCancel:
    case mk_OkCancel:
        return id_Cancel;
    default:
        return id_Ok;
    }
}
} // namespace

struct FakeServicesHooks {
    // RunMessage and RunMessageBox draw on the same queue, so scripted button ids must follow the
    // order in which the code shows both kinds.
    static int NextMessageAnswer(int Default)
    {
        if (Current->MessageAnswers.empty())
            return Default;
        int Answer = Current->MessageAnswers.front();
        Current->MessageAnswers.pop_front();
        return Answer;
    }

    static bool NextFile(std::string& FileName, const std::string& Title)
    {
        Current->FileTitles.push_back(Title);
        if (Current->FileAnswers.empty())
            return false;
        auto Answer = Current->FileAnswers.front();
        Current->FileAnswers.pop_front();
        // A cancelled dialog leaves FileName as the caller passed it.
        if (Answer.Ok)
            FileName = Answer.Text;
        return Answer.Ok;
    }

    static TServiceHooks Table()
    {
        TServiceHooks H;
        H.RunMessage = [](TMessageKind Kind, const std::string& Text) {
            Current->Messages.push_back({ Kind, Text });
            return NextMessageAnswer(DefaultAnswer(Kind));
        };
        H.RunMessageBox = [](const std::string& Text, const std::string& Caption, TMessageBoxStyle Style) {
            Current->Boxes.push_back({ Text, Caption, Style });
            return NextMessageAnswer(Style == mb_YesNoQuestion ? id_No : id_Ok);
        };
        H.BeginProgress = [](const std::string& Title, bool) {
            Current->ProgressTitles.push_back(Title);
            // The step count restarts with a new progress while ProgressEnds and the titles run
            // on, so AbortAtStep counts within one progress.
            Current->ProgressSteps = 0;
        };
        H.ChangeProgressTitle = [](const std::string& Title) { Current->ProgressTitles.push_back(Title); };
        H.SetProgressTotal = [](std::int32_t Total) { Current->ProgressTotal = Total; };
        H.GetProgressTotal = [] { return Current->ProgressTotal; };
        H.StepProgress = [] {
            ++Current->ProgressSteps;
            // AbortStep 0 means no abort. With AbortAtStep(3) the third step sets the flag and the
            // fourth no longer matches.
            if (Current->AbortStep && Current->ProgressSteps == Current->AbortStep)
                AbortRequested = true;
        };
        H.EndProgress = [] { ++Current->ProgressEnds; };
        H.PollAbort = [] { ++Current->Polls; };
        H.HandleOutOfMemory = [] {
            ++Current->OutOfMemoryCalls;
            // While an abort is already pending the call is counted but shows no second message.
            // The message takes no scripted answer.
            if (!AbortRequested) {
                Current->Messages.push_back({ mk_OkStop, LoadStringText(271) });
                AbortRequested = true;
            }
        };
        H.UpdateStatusLine = [] { Current->StatusLines.push_back(StatusMessage); };
        H.BeginBusyCursor = [] { ++Current->BusyDepth; };
        H.EndBusyCursor = [] { --Current->BusyDepth; };
        H.Beep = [] { ++Current->Beeps; };
        H.EnterValue = [](std::string& Text, const std::string& Prompt, int MaxLength, int Kind) {
            // Recorded before the answer overwrites Text, so Shown keeps what the dialog opened
            // with.
            Current->Prompts.push_back({ Prompt, Text, MaxLength, Kind });
            if (Current->PromptAnswers.empty())
                return false;
            auto Answer = Current->PromptAnswers.front();
            Current->PromptAnswers.pop_front();
            if (Answer.Ok)
                Text = Answer.Text;
            return Answer.Ok;
        };
        H.RunFileOpenDialog = NextFile;
        H.RunSaveAsDialog = NextFile;
        H.RunSaveBoardAs
            = [](std::string& FileName, const std::string&, std::uint8_t&) { return NextFile(FileName, {}); };
        H.RunNameList = [](bool) {
            if (Current->NameListAnswers.empty())
                return 0;
            int Answer = Current->NameListAnswers.front();
            Current->NameListAnswers.pop_front();
            return Answer;
        };
        return H;
    }
};

FakeServices::FakeServices()
{
    Current = this;
    AbortRequested = false;
    ClearIOResult();
    InstallServiceHooks(FakeServicesHooks::Table());
}

FakeServices::~FakeServices()
{
    // The hooks dereference Current unchecked, so they are taken out before it becomes null.
    ResetServiceHooks();
    AbortRequested = false;
    StatusMessage.clear();
    ClearIOResult();
    Current = nullptr;
}

std::vector<std::string> FakeServices::MessageTexts() const
{
    std::vector<std::string> Texts;
    for (const TMessage& M : Messages)
        Texts.push_back(M.Text);
    return Texts;
}
