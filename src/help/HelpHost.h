#pragma once
// What the help commands need of the windows: the face's Help button shows the panel guide, the
// guide's "More Help" and the logger's Help button show the topic viewer. Neither is modal.
// Called on the UI thread.

class HelpHost {
  public:
    virtual ~HelpHost() = default;
    virtual void ShowPanelGuide() = 0;
    virtual void ShowTopics() = 0;
};
