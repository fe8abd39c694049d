#pragma once
// What the background printer needs of a report without knowing its class:
// its criteria (through IppAutoSearchReport) and its layout (through the
// published Template the script bridge finds).
#include <vector>

#include "platform/rtti/Component.h"

class TMemoryStream;
class TppAutoSearchGroups;
class TppAutoSearchField;

class TppAutoSearchRTTI {
 public:
  // The producer offers criteria and has at least one.
  static bool HasAutoSearchFields(TObject* aProducer);
  // aGroups := copies of the producer's criteria (cleared when it has none).
  static void GetAutoSearchFields(TObject* aProducer, TppAutoSearchGroups* aGroups);
  // Gives the producer the criteria of aGroups: copied into its own
  // criteria, which must be as many, or created in it when it has none.
  // Raises EBackgroundPrintError when the counts differ.
  static void SetAutoSearchFields(TObject* aProducer, TppAutoSearchGroups* aGroups);
  // Copies aFields into the producer's criteria of the same index; raises
  // EBackgroundPrintError unless the producer has as many.
  static void CopyAutoSearchFields(TObject* aProducer, const std::vector<TppAutoSearchField*>& aFields);
  // Creates a criterion in the producer for each of aFields and copies it in.
  static void CreateAutoSearchFields(TObject* aProducer, const std::vector<TppAutoSearchField*>& aFields);
  // aTarget takes aSource's settings and its search values.
  static void CopyAutoSearchField(const TppAutoSearchField* aSource, TppAutoSearchField* aTarget);
};

class TppReportTemplateRTTI {
 public:
  // Saves the producer's layout through its Template into aStream, as a
  // binary template at the stream's start. Nothing without a Template.
  static void SaveToStream(TObject* aProducer, TMemoryStream* aStream);
  // Loads the producer's layout from a stream SaveToStream wrote.
  static void LoadFromStream(TObject* aProducer, TMemoryStream* aStream);
};
