# The text-fit tests of the dialogs once more on a screen scaled by 2 (the suite runs them at scale 1).
add_test(NAME ui_text_fit_scale2 COMMAND ui_tests --gtest_filter=DialogTextFit.*:MessageCaptionFit.*:CurrentWindows.TheLongestQuotationFitsItsLine)
add_test(NAME setup_text_fit_scale2 COMMAND setup_tests --gtest_filter=SetupTextFit.*)
set_tests_properties(ui_text_fit_scale2 setup_text_fit_scale2 PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;TZ=UTC;LANG=C.UTF-8" TIMEOUT 120)
