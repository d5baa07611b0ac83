// The keys the interface is built around, by area: every one must be in both languages.
export const REQUIRED_KEYS: Readonly<Record<string, string>> = {
  menu: 'file edit format view language help helpUsage helpAbout new open openFolder recent recentEmpty save saveAs compareWithDisk closeWindow export exportHtml exportPdf exportDocx exportPng print undo redo cut copy paste selectAll find findReplace globalSearch sourceMode mixedMode browseMode editMode langAuto langZh langEn themeSystem themeParchment themeDark themeMint heading1 heading2 heading3 heading4 heading5 heading6 paragraph bold italic underline strike inlineCode link quote bulletList orderedList taskList codeBlock table rule clearFormat imageGroup imageToAbsolute imageToRelative imageToInline modelGroup modelToAbsolute modelToRelative modelToInline settings openWith',
  mode: 'source mixed edit browse sourceHint mixedHint editHint browseHint plainTextHint plainTextLocked toggleSource groupLabel',
  toolbar: 'aria',
  app: 'noFile untitled openFolder browserMode dirtyTip dismiss landingHint formatNotApplicable nothingToSave unsavedTitle unsavedBody closeManyTitle closeManyBody saveAll dontSave cancel externalChange parseFailed savedAsPlainText savedAsMarkdown anchorMissing linkRefused',
  tab: 'list close closeOthers closeRight closeUnmodified closeAll revealInTree copyPath reopen openInSplit compareWithDisk compareWithFile pathCopied copyPathFailed',
  split: 'toggle toggleHint pane choose readOnly close needTwoTabs resize',
  openTooLarge: 'title body cancel continue',
  external:
    'title reloadTitle reloadAsk reloadWarn reloadLater modified deleted reload keep overwrite saveAs reloaded',
  drop: 'unsupported partial imageOnlyInEditor imageUnreadable nameJoiner',
  status:
    'saved unsaved caretOutside caretHint totalLinesTip sizeUnknown bytes lineColumn lines browser noLineComment',
  panel:
    'files filesShort outline outlineShort search searchShort collapsedAria expand tabsAria sidebarAria collapse resizeAria searchFiles searchOutline searchContent searchClear',
  search: 'needFolder idle searching empty summary truncated caseSensitive fileMatches',
  tree: 'empty openFolder changeDir aria loading searching searchNone searchCount searchTruncated searchRetry refresh showAll showAllHint',
  outline: 'noFile noHeadings aria emptyHeading itemTip collapse expand searchNone',
  recent:
    'emptyLanding missing pathInvalid removeTip removeAria justNow minutesAgo hoursAgo daysAgo',
  find: 'aria query replacement caseSensitive previous next close replace replaceAll count none readonlyHint replacedAll tasks taskDone taskTodo',
  landing: 'setDefault setDefaultLater',
  context:
    'reveal compareWith revealUnsupported groupLabel copyImage zoomImage copyImageAddress copyImageFailed copyAddressFailed copied saveImage saveImageFailed saveChartImage saveChartImageFailed zoomChart zoomChartFailed chartImageAlt imageToAbsolute imageToRelative imageToInline imageNormalizedAbsolute imageNormalizedRelative imageNormalizedInline imageNormalizeKept imageNormalizeFailed',
  export:
    'done noteJoiner noDocument printHint chartFallback imageFallback mathFallback modelFallback filterHtml filterPdf filterDocx filterPng pngFailed',
  dialog: 'textFiles allFiles',
  print: 'title hint action close',
  diff: 'title compareTitle pairSeparator loading previous next added removed total ordinal noChanges unsaved tooLarge notUtf8 readFailed layout layoutUnified layoutSplit ignoreTrailingWhitespace ignoreFinalNewline ignoreHint ignoreLocked stale reload reloaded maximize restore leftDisk rightCurrent useLeftHint overview overviewHint editHint unapplied closeWarning apply applyAndClose discardAndClose continueEditing applied close',
  source: 'aria',
  preview: 'failed fallbackHint rawHint htmlHint unopenableLink footnote linkPrompt',
  codeBlock: 'langPlaceholder metaPlaceholder toText copy copied editorLabel',
  obsidian: 'suggestLabel tagHint wikilinkHint embedHint',
  task: 'toggle',
  table:
    'toolbar chooseSize size alignLeft alignCenter alignRight menu delete insertRowAbove insertRowBelow insertColumnLeft insertColumnRight moveRowUp moveRowDown moveColumnLeft moveColumnRight deleteRow deleteColumn',
  image:
    'unsavedInline saveFailedInline noDisk menuNone menuUntitled menuSourceMode menuStale menuDone editSource invalidSource invalidReference',
  model:
    'menuNone menuUntitled menuSourceMode menuStale menuDone saveDone saveFailed convertDone convertKept convertFailed targetRelative targetAbsolute targetInline snapshotDone snapshotFailed fileLabel imageLabel toRelative toAbsolute toInline saveModel toImage',
  imageZoom: 'title percent zoomIn zoomOut fit wheelHint maximize restore resize',
  html: 'editSource invalidSource',
  math: 'editSource editSourceBlock invalidSource',
  help: 'usageTitle aboutTitle close usageIntro usageOnline usageModes usageShortcuts usageEditing usageBlock usageFile usageView usageListTask usageCode usageImage aboutBody aboutDesc aboutVersion aboutLicense',
  settings:
    'title general language fontSize fontSizeHint fontSmall fontNormal fontLarge fontXLarge editorMargin editorMarginAuto editorMarginHint markdownLimit markdownLimitHint textLimit textLimitHint limitUnit defaultApp defaultAppNone defaultAppPartial defaultAppDone defaultAppHint defaultAppSet defaultAppOpened defaultAppApplied defaultAppFailed openWith openWithClear openWithClearHint charts chartsIntro engine enabled langs langsHint conflict restoreAll scriptNote modelViewer modelViewerEnabled modelViewerHint shortcuts shortcutsHint shortcutChange shortcutCancel shortcutDefault shortcutListening shortcutUnset shortcutReserved shortcutConflict shortcutNeedMod shortcutTakeover shortcutTakeoverConfirm shortcutTakeoverHint restoreShortcuts',
  openWith: 'done failed cleared clearFailed',
  shortcut: 'toggleSource toggleComment link prevTab nextTab',
  engine: 'mermaid echarts flowchart',
  browser: 'openPrompt savePrompt exportPrompt folderPrompt',
  error:
    'not_found not_permitted not_a_file invalid_utf8 conflict too_large open_too_large short_write unsupported_image unsupported_model io unknown op.canonicalizeParent op.createConfigDir op.createImageDir op.createImageTemp op.createTemp op.decodeBase64 op.decodeClipboardImage op.exportPdf op.nameImage op.openClipboard op.print op.read op.readClipboardImage op.readDir op.readImage op.readModel op.readRecent op.renameImageTemp op.renameTemp op.resolveConfigDir op.serializeRecent op.stat op.syncImageTemp op.syncTemp op.writeClipboardImage op.writeImageTemp op.writeRecent op.writeTemp',
};
