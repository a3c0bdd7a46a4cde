#include "ui/corruption_summary.h"

#include "common/counted_words.h"

namespace glitchmill::ui {

QString CorruptionSummary(const CorruptionOptions& options) {
  const CorruptionSettings& settings = options.Settings;
  QString addresses;
  switch (settings.AddressMode) {
    case AddressMode::SingleAddress:
      addresses = QString("address %1").arg(QString::fromStdString(settings.SingleAddressText));
      break;
    case AddressMode::RandomInRange:
      addresses = QString("random addresses from %1 to %2")
                      .arg(QString::fromStdString(settings.RangeStartText),
                           QString::fromStdString(settings.RangeEndText));
      break;
    case AddressMode::AllInRange:
      addresses = QString("every address from %1 to %2")
                      .arg(QString::fromStdString(settings.RangeStartText),
                           QString::fromStdString(settings.RangeEndText));
      break;
    case AddressMode::RandomAddresses:
      addresses = "random addresses";
      break;
  }
  QString values;
  switch (settings.ValueMode) {
    case ValueMode::WriteRandom:
      values = options.RandomByteRange.Enabled ? QString("random values from %1 to %2")
                                                     .arg(options.RandomByteRange.Low)
                                                     .arg(options.RandomByteRange.High)
                                               : QString("random values");
      break;
    case ValueMode::WriteZeroes:
      values = "zeroes";
      break;
    case ValueMode::WriteSpecifiedValue:
      values = QString("the value %1").arg(settings.SpecifiedValue, 2, 16, QChar('0')).toUpper();
      break;
    case ValueMode::IncreaseBy:
      values = "the old value plus " + QString::fromStdString(settings.StepText);
      break;
    case ValueMode::DecreaseBy:
      values = "the old value minus " + QString::fromStdString(settings.StepText);
      break;
  }
  QString search = "any old value";
  if (settings.SearchCondition == SearchCondition::SpecifiedByte)
    search = "old value " + QString::fromStdString(settings.SearchByteText);
  if (settings.SearchCondition == SearchCondition::ByteRange)
    search = QString("old values %1 to %2")
                 .arg(QString::fromStdString(settings.SearchLowText),
                      QString::fromStdString(settings.SearchHighText));
  return QString("%1: %2, %3, %4.")
      .arg(QString::fromStdString(
          Counted(static_cast<std::uint64_t>(settings.Count), "iteration", "iterations")))
      .arg(addresses, values, search);
}

}  // namespace glitchmill::ui
