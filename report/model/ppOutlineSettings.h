#pragma once
// TppOutlineSettings: whether a report object (report, group, subreport)
// creates a node in the report outline. The settings steer their
// participant, the report object that owns them: every change tells it
// through IppOutlineParticipant, except while it is read or loaded.
#include "platform/rtti/Component.h"

// A report object that takes part in the report outline.
class IppOutlineParticipant {
 public:
  virtual ~IppOutlineParticipant() = default;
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
