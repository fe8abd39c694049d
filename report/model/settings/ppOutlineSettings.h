#pragma once
// TppOutlineSettings: whether a report object (report, group, subreport)
// creates a node in the report outline. The settings steer their
// participant, the report object that owns them: every change tells it
// through IppOutlineParticipant, except while it is read or loaded.
#include <vector>

#include "platform/rtti/Component.h"

class TppOutlineSettings;

// A report object that takes part in the report outline (a report, a group,
// a subreport). The outline mirrors the participants' tree with one node
// creator each. A participant that answers no node-creator class takes no
// part in building the outline; it still hears of settings changes.
class IppOutlineParticipant {
 public:
  virtual ~IppOutlineParticipant() = default;
  // Fills aList with the child participants, in print order.
  virtual void GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const { aList.clear(); }
  // The participant above; nullptr for a report.
  virtual IppOutlineParticipant* GetOutlineParent() const { return nullptr; }
  // The node creator class serving this participant (a class descending
  // from TppOutlineNodeCreator).
  virtual TClass GetNodeCreatorClass() const { return nullptr; }
  virtual TppOutlineSettings* GetOutlineSettings() const { return nullptr; }
  // The participant's outline settings changed.
  virtual void OutlineSettingsChanged() = 0;
};

class TppOutlineSettings : public TPersistent {
  FOLIAN_CLASS(TppOutlineSettings, TPersistent)

 public:
  // aParticipant (not owned) is the object these settings steer; it hears
  // of changes when it implements IppOutlineParticipant.
  explicit TppOutlineSettings(TComponent* aParticipant);

  // From another TppOutlineSettings: copies CreateNode and sends the change
  // notice; other sources raise EConvertError.
  void Assign(const TPersistent* aSource) override;

  bool GetCreateNode() const { return createNode_; }
  // Stores, then the change notice.
  void SetCreateNode(bool aValue);
  TComponent* GetParticipant() const { return participant_; }

 protected:
  // Calls the participant's OutlineSettingsChanged unless the participant is
  // being read from a stream or loaded.
  void DoOnChange();

 private:
  TComponent* participant_;
  bool createNode_ = true;
};
