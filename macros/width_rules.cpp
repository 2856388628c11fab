#include "macros/width_rules.h"

ShortText FitTextToWidth(ShortText value, int32_t width) {
    static const ShortText Ellipsis = ShortText::From("..");
    if (value.length > width) {
        if (width >= 2) TextDelete(value, width - 1, ShortTextCapacity);
        return TextConcat(value, Ellipsis);
    }
    while (value.length < width && value.length < ShortTextCapacity) value.Append(' ');
    return value;
}

ShortText AlignNumberToWidth(ShortText value, int32_t width) {
    static const ShortText Blank = ShortText::From(" ");
    if (width > ShortTextCapacity) width = ShortTextCapacity;
    while (value.length < width) value = TextConcat(Blank, value);
    return value;
}

ShortText FormatTwoDigits(int32_t n) {
    ShortText text = IntegerToText(n);
    if (n < 10) text = TextConcat(ShortText::From("0"), text);
    return text;
}
