// Scripted input for modal dialogs: a hidden window whose timer runs one step at a
// time inside whatever modal loop is running, typing and clicking as a person would.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <cctype>
#include <deque>
#include <functional>
#include <string>

class TInputScript : public Window {
public:
    // A step answers true when it is done; false lets the loop turn and asks again.
    using TStep = std::function<bool()>;

    static TInputScript* Start()
    {
        auto* Script = new TInputScript;
        Script->Create();
        SetTimer(Script->Handle(), 1, 5);
        return Script;
    }
    static void Stop(TInputScript*& Script)
    {
        if (Script && IsWindow(Script->Handle()))
            DestroyWindow(Script->Handle());
        Script = nullptr;
    }

    void Then(TStep Step) { Steps.push_back(std::move(Step)); }
    bool Done() const { return Steps.empty(); }

    // Waits for the modal dialog made from the template; it becomes the target.
    void WaitFor(const std::string& TemplateName)
    {
        Then([this, TemplateName] {
            Dialog* D = RunningDialog();
            if (!D || D->TemplateName() != TemplateName || !D->IsRunning())
                return false;
            Target = D->Handle();
            return true;
        });
    }
    void Do(std::function<void(HWindow Dialog)> Action)
    {
        Then([this, Action] {
            Action(Target);
            return true;
        });
    }
    // Replaces the field's text by typing it.
    void Type(int Id, const std::string& Text)
    {
        Do([Id, Text](HWindow D) {
            HWindow Field = GetDlgItem(D, Id);
            SetFocus(Field);
            SendMessage(Field, EM_SETSEL, 0, -1);
            Key(Field, VK_DELETE);
            for (char C : Text)
                TypeChar(Field, C);
        });
    }
    void Click(int Id)
    {
        Do([Id](HWindow D) {
            HWindow Button = GetDlgItem(D, Id);
            SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
            SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
        });
    }
    void Press(int Vk)
    {
        Do([Vk](HWindow D) {
            HWindow F = GetFocus();
            Key(F && (F == D || IsChild(D, F)) ? F : D, Vk);
        });
    }

    static void Key(HWindow H, int Vk)
    {
        SimulateKey(H, Vk, true);
        SimulateKey(H, Vk, false);
    }
    static void TypeChar(HWindow H, char C)
    {
        unsigned char U = static_cast<unsigned char>(C);
        if (std::islower(U))
            Key(H, std::toupper(U));
        else if (std::isupper(U)) {
            SimulateKey(H, VK_SHIFT, true);
            Key(H, U);
            SimulateKey(H, VK_SHIFT, false);
        } else if (std::isdigit(U))
            Key(H, U);
        else if (C == '.')
            Key(H, VK_DECIMAL);
        else if (C == '-')
            Key(H, VK_SUBTRACT);
        else if (C == '/')
            Key(H, VK_DIVIDE);
        else if (C == '*')
            Key(H, VK_MULTIPLY);
        else if (C == ' ')
            Key(H, VK_SPACE);
    }

    // The dialog that holds the focus, or the active one.
    static Dialog* RunningDialog()
    {
        for (HWindow W : { GetFocus(), GetActiveWindow() })
            for (; W; W = GetParent(W))
                if (Dialog* D = DialogFromHandle(W))
                    return D;
        return nullptr;
    }

    HWindow Target = 0;

private:
    TInputScript()
        : Window(nullptr, "input script")
    {
        Attr.Style = WS_POPUP;
        Bind(WM_TIMER, [this](Message&) {
            if (!Steps.empty() && Steps.front()())
                Steps.pop_front();
        });
    }
    std::deque<TStep> Steps;
};
