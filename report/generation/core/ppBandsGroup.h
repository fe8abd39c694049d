#pragma once
// The two bands of a group: the group header band prints at each break (and
// again at the top of later pages or columns of the run when its group asks
// for that), and asks for a new page or column at a break; the group footer
// band closes each run and every open run at the end of the report.
#include <string>

#include "report/generation/core/ppBands.h"

class TppGroup;

class TppGroupBand : public TppCustomBand {
  FOLIAN_CLASS(TppGroupBand, TppCustomBand)

 public:
  // Page-state record size of a group band.
  static constexpr Integer GroupBandRecordSize = 20;

  explicit TppGroupBand(TComponent* aOwner);
  // Unlinks itself from its group.
  ~TppGroupBand() override;

  TppGroup* GetGroup() const { return group_; }
  // Unlinks from the old group, stores the group, Caption := the plain
  // localized caption, then the description, and links itself as the new
  // group's header or footer band.
  virtual void SetGroup(TppGroup* aGroup);
  // The band must print for a break.
  bool GetGeneration() const { return generation_; }
  void SetGeneration(bool aValue) { generation_ = aValue; }
  bool GetSaveGeneration() const { return saveGeneration_; }
  void SetSaveGeneration(bool aValue) { saveGeneration_ = aValue; }

  // Caption := GetDescription (the group index may have changed).
  void UpdateCaption();
  // Caption + "[" + group index + "]: " + the group's break text; the plain
  // caption without group or report.
  std::string GetDescription() const override;
  void ResetGenerationState() override;
  void WritePageRecord(TppCacheRecord& aRecord) override;
  void ReadPageRecord(const TppCacheRecord& aRecord) override;
  // The group leaves with its band; nothing stays linked to a freed group.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* aValue) override;

 protected:
  // Links the band as its group's header or footer band.
  virtual void LinkToGroup(TppGroup* aGroup) = 0;
  // The band is at a break.
  bool AtBreak() const { return generation_; }

 private:
  TppGroup* group_ = nullptr;
  bool generation_ = true;
  bool saveGeneration_ = true;
};

class TppGroupHeaderBand : public TppGroupBand {
  FOLIAN_CLASS(TppGroupHeaderBand, TppGroupBand)

 public:
  static constexpr Integer HeaderRecordSize = 24;

  explicit TppGroupHeaderBand(TComponent* aOwner);

  std::string GetRank() const override;
  Word GetBandFlags() const override;

  // The new-page (new-column) request of this break has been served, or
  // nothing needs serving.
  bool GetAlreadyPageBreak() const { return alreadyPageBreak_; }
  void SetAlreadyPageBreak(bool aValue) { alreadyPageBreak_ = aValue; }
  bool GetAlreadyColumnBreak() const { return alreadyColumnBreak_; }
  void SetAlreadyColumnBreak(bool aValue) { alreadyColumnBreak_ = aValue; }

  // ---- generation hooks -------------------------------------------------------------------
  // Keep-together snapshot at a break; decides whether the header prints
  // in this call and whether it asks for a new page or column.
  void PrepareGeneration() override;
  void StartPrint() override;
  void StartGenerate() override;
  void EndPrint() override;
  void ResetGenerationState() override;
  void WritePageRecord(TppCacheRecord& aRecord) override;
  void ReadPageRecord(const TppCacheRecord& aRecord) override;

 protected:
  void LinkToGroup(TppGroup* aGroup) override;

 private:
  bool alreadyPageBreak_ = false;
  bool alreadyColumnBreak_ = true;
};

class TppGroupFooterBand : public TppGroupBand {
  FOLIAN_CLASS(TppGroupFooterBand, TppGroupBand)

 public:
  explicit TppGroupFooterBand(TComponent* aOwner);

  std::string GetRank() const override;
  Word GetBandFlags() const override;

  // ---- generation hooks -------------------------------------------------------------------
  void PrepareGeneration() override;
  void StartGenerate() override;
  void EndPrint() override;
  void FinishGeneration() override;

 protected:
  void LinkToGroup(TppGroup* aGroup) override;
};

// ---- script bridges --------------------------------------------------------------------------

// Description, Generation, SaveGeneration (read-only) and Group (through SetGroup).
class TraTppGroupBandRTTI : public TraTableRTTI<TraTppGroupBandRTTI, TppGroupBand, TraTppCustomBandRTTI> {
  FOLIAN_CLASS(TraTppGroupBandRTTI, TraTppCustomBandRTTI)

 public:
  static const TraMemberTable& Members();
};

// AlreadyPageBreak (read-only).
class TraTppGroupHeaderBandRTTI
    : public TraTableRTTI<TraTppGroupHeaderBandRTTI, TppGroupHeaderBand, TraTppGroupBandRTTI> {
  FOLIAN_CLASS(TraTppGroupHeaderBandRTTI, TraTppGroupBandRTTI)

 public:
  static const TraMemberTable& Members();
};
