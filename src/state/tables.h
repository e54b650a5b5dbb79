#pragma once
#include <array>
#include <string_view>

// The built-in tables. Index 0 of the month and zodiac tables is unused so that they index from 1.
// Laid out by hand.
// clang-format off
inline constexpr std::array<std::string_view, 13> month_names{
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<int, 13> month_days{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
inline constexpr std::array<std::string_view, 24> strike_counts{
    "12", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
    "12", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
inline constexpr std::array<std::string_view, 8> phase_names{
    "Waxing Crescent", "Waxing Gibbous", "Waning Gibbous", "Waning Crescent",
    "New", "First Quarter", "Full", "Last Quarter"};
inline constexpr std::array<std::string_view, 7> weekday_names{
    "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
inline constexpr std::array<std::string_view, 13> zodiac_names{
    "", "LIBRA", "SCORPIO", "SAGITTARIUS", "CAPRICORN", "AQUARIUS", "PISCES",
    "ARIES", "TAURUS", "GEMINI", "CANCER", "LEO", "VIRGO"};
// clang-format on

// 362 lines in 181 pairs, indexed 1 to 362 (index 0 unused): odd lines the quotation, even lines
// the author in parentheses, with or without the end of the quotation before it.
inline constexpr int quote_lines = 362;
extern const std::array<std::string_view, quote_lines + 1> quotes;
