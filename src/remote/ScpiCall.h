#pragma once
// What a command handler of the SCPI tree gets: its parameters, the header's numeric suffixes,
// the instrument, the client's own settings, and where its reply and errors go.
// Plain C++; used on the UI thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Names.h"  // MnemonicMatches, EqualNoCase and QuotedString for the commands

class RemoteHost;
class ScpiSession;

// SCPI-99 error and event numbers the tree queues.
enum ScpiError : int {
    kCommandError = -100,
    kInvalidCharacter = -101,
    kSyntaxError = -102,
    kInvalidSeparator = -103,
    kDataTypeError = -104,
    kParameterNotAllowed = -108,
    kMissingParameter = -109,
    kUndefinedHeader = -113,
    kHeaderSuffixOutOfRange = -114,
    kInvalidSuffix = -131,
    kSuffixNotAllowed = -138,
    kInvalidStringData = -151,
    kBlockDataError = -160,
    kInvalidBlockData = -161,
    kSettingsConflict = -221,
    kDataOutOfRange = -222,
    kTooMuchData = -223,
    kIllegalParameterValue = -224,
    kHardwareError = -240,
    kSelfTestFailed = -330,
    kQueueOverflow = -350,
};

// What a numeric parameter measures, which decides the suffixes it takes: Frequency (HZ), Time
// (S) and Voltage (V) take SI multipliers (KHZ, MS, MV; MHZ is megahertz); Level is in dBFS and
// takes DB and DBFS; Angle takes DEG; Percent is a value in percent (PCT); Fraction is a fraction
// of full scale, which PCT divides by 100. None takes no suffix.
enum class ScpiQuantity { None, Frequency, Time, Voltage, Level, Angle, Percent, Fraction };

// A numeric setting's parameter: its unit, the least and most the instrument takes, and its
// first-start value; MINimum, MAXimum and DEFault stand for the three, in the setting and as the
// parameter of its query.
struct ScpiNumeric {
    ScpiQuantity unit = ScpiQuantity::None;
    double min = 0;
    double max = 0;
    double def = 0;
};

// The base suffix of the quantity ("HZ"); empty for None.
std::string_view ScpiUnitName(ScpiQuantity unit);

// The standard text of an error number ("Undefined header"); "Error" for one not listed.
std::string_view ScpiErrorText(int code);

// One parameter as the client sent it.
struct ScpiParam {
    enum class Kind { Data, String, Block };
    Kind kind = Kind::Data;
    // Data: the token as sent, without surrounding blanks; String: the text with its quotes
    // removed and doubled quotes made single; Block: the block's bytes.
    std::string text;
};

// Settings each client keeps for itself, so that two scripts do not change each other's.
struct ScpiClientSettings {
    int waveformChannel = 1;
    bool waveformAscii = false;
};

// A number in SCPI's response form: a plain decimal with a point, as short as gives the value
// back exactly; 9.91E37 (not a number) for NaN and infinities.
std::string ScpiNumber(double value);

class ScpiCall {
  public:
    ScpiCall(RemoteHost& host, ScpiSession& session, ScpiClientSettings& client,
             std::span<const ScpiParam> params, std::span<const int> suffixes, std::string& reply,
             const ScpiNumeric* numeric = nullptr)
        : host(host),
          session(session),
          client(client),
          params(params),
          suffixes(suffixes),
          numeric(numeric),
          reply_(reply) {}

    RemoteHost& host;
    // The client's error queue and status, for the common commands.
    ScpiSession& session;
    ScpiClientSettings& client;
    std::span<const ScpiParam> params;
    // The numeric suffix of each "#" node of the pattern, in order (1 when the client gave none).
    std::span<const int> suffixes;
    // The row's numeric parameter, when it has one: Number() reads its units and limits.
    const ScpiNumeric* numeric;

    // The parameter at `index` matched against one of the patterns ("ASCii", "WORD"): the
    // index of the matching pattern, or nullopt after queueing -224 (or -104 when it is no
    // character data). A missing optional parameter gives `absent`.
    std::optional<size_t> Choice(size_t index, std::span<const std::string_view> patterns,
                                 std::optional<size_t> absent = std::nullopt);
    // CHANnel<n> with n from 1 to `channels`; a missing parameter is channel 1. nullopt after
    // queueing the error.
    std::optional<int> Channel(size_t index, int channels);
    // The channel a header's first numeric suffix names (SOURce2, INPut1), from 1 to `channels`
    // (1 when none was given), counted from 0; nullopt after queueing -114 with `which` saying
    // which is which.
    std::optional<size_t> SuffixChannel(int channels, std::string_view which);
    // A decimal number, with exponent; nullopt after queueing -104 (-109 when missing). With the
    // row's numeric parameter it also takes MIN, MAX, DEF and a suffix of its unit, and refuses
    // what lies outside its limits with -222; without, it takes no suffix (-138).
    // INFinity, NINFinity and NAN are SCPI's 9.9E37, -9.9E37 and 9.91E37: outside every limit.
    std::optional<double> Number(size_t index);
    // A numeric setting's query given MINimum, MAXimum or DEFault: answers that limit (-224 for
    // another parameter).
    void ReplyLimit(size_t index);
    // A whole Number(); a fraction is -222 too.
    std::optional<int> WholeNumber(size_t index);
    // ON, OFF or a number, rounded, that is ON unless 0; nullopt after queueing the error.
    std::optional<bool> Boolean(size_t index);
    // A quoted string; nullopt after queueing -104 (-109 when missing).
    std::optional<std::string> String(size_t index);

    // Query responses: each call adds one response unit, joined with ";" to those of the other
    // queries of the line.
    void Reply(std::string_view text);
    void ReplyNumber(double value);
    void ReplyMeasured(std::optional<double> value);  // 9.91E37 when absent
    void ReplyString(std::string_view text);          // in double quotes, inner quotes doubled
    void ReplyBlock(std::string_view bytes);          // IEEE 488.2 definite-length block
    // Strings separated by commas; an empty list is one empty string ("").
    void ReplyStrings(const std::vector<std::string>& texts);

    // Queues an error after the handler: "<standard text>" or "<standard text>; <info>".
    void Error(int code, std::string_view info = {});
    const std::vector<std::pair<int, std::string>>& errors() const { return errors_; }

  private:
    std::string& reply_;
    std::vector<std::pair<int, std::string>> errors_;
};
