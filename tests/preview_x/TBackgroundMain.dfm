object BackgroundMain: TBackgroundMain
  Left = 40
  Top = 40
  BorderStyle = bsSingle
  Caption = 'Rows in the background'
  ClientHeight = 90
  ClientWidth = 300
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 13
  object btnPreview: TButton
    Left = 24
    Top = 24
    Width = 120
    Height = 25
    Caption = 'Preview'
    OnClick = btnPreviewClick
    TabOrder = 0
  end
end
