object StdCtrlsForm: TForm
  Left = 200
  Top = 120
  BorderStyle = bsSingle
  Caption = 'Standard controls'
  ClientHeight = 420
  ClientWidth = 560
  Color = clMoneyGreen
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 12
    Width = 80
    Height = 16
    AutoSize = False
    Caption = '&Quantity:'
    FocusControl = Edit1
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Edit1: TEdit
    Left = 96
    Top = 8
    Width = 121
    Height = 21
    Color = clSkyBlue
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    MaxLength = 6
    ParentFont = False
    TabOrder = 0
    Text = '0'
  end
  object Memo1: TMemo
    Left = 8
    Top = 40
    Width = 209
    Height = 65
    Lines.Strings = (
      'First line'
      'Second line')
    ScrollBars = ssVertical
    TabOrder = 1
  end
  object CheckBox1: TCheckBox
    Left = 8
    Top = 112
    Width = 97
    Height = 17
    Caption = '&Glass'
    Checked = True
    State = cbChecked
    TabOrder = 2
  end
  object GroupBox1: TGroupBox
    Left = 232
    Top = 8
    Width = 313
    Height = 97
    Caption = ' Installation '
    Color = clCream
    ParentColor = False
    TabOrder = 3
    object RadioButton1: TRadioButton
      Left = 16
      Top = 24
      Width = 113
      Height = 17
      Caption = 'Yes'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object RadioButton2: TRadioButton
      Left = 16
      Top = 48
      Width = 113
      Height = 17
      Caption = 'No'
      TabOrder = 1
    end
    object Label2: TLabel
      Left = 60
      Top = 26
      Width = 39
      Height = 13
      Caption = 'per tile'
    end
  end
  object ComboBox1: TComboBox
    Left = 8
    Top = 136
    Width = 193
    Height = 21
    ItemHeight = 13
    TabOrder = 4
    Text = 'Choose a size'
    Items.Strings = (
      '2 x 2 x 4'
      '2 x 2 x 5'
      '2,5 x 2 x 4')
  end
  object ComboBox2: TComboBox
    Left = 8
    Top = 168
    Width = 145
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    ItemIndex = 1
    TabOrder = 5
    Text = 'Green'
    Items.Strings = (
      'Red'
      'Green'
      'Blue')
  end
  object ListBox1: TListBox
    Left = 8
    Top = 200
    Width = 121
    Height = 33
    ItemHeight = 13
    Items.Strings = (
      'pear'
      'Apple'
      'banana')
    Sorted = True
    TabOrder = 6
  end
  object Panel1: TPanel
    Left = 8
    Top = 240
    Width = 249
    Height = 57
    BevelInner = bvLowered
    Caption = 'Totals'
    Color = clSkyBlue
    TabOrder = 7
    object Label3: TLabel
      Left = 8
      Top = 8
      Width = 40
      Height = 13
      AutoSize = False
      Caption = 'in panel'
    end
  end
  object RadioGroup1: TRadioGroup
    Left = 272
    Top = 120
    Width = 273
    Height = 105
    Caption = 'Colour'
    Columns = 2
    ItemIndex = 2
    Items.Strings = (
      'White'
      'Green'
      'Brown'
      'Black'
      'Red')
    TabOrder = 8
  end
  object Button1: TButton
    Left = 384
    Top = 384
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 9
  end
  object Button2: TButton
    Left = 472
    Top = 384
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 10
  end
  object Image1: TImage
    Left = 272
    Top = 240
    Width = 81
    Height = 46
    Picture.Data = {
      07544269746D617046000000424D460000000000000036000000280000000200
      000002000000010018000000000010000000C40E0000C40E0000000000000000
      00000000FF0000FF00000000FF0000FF0000}
  end
  object PaintBox1: TPaintBox
    Left = 368
    Top = 240
    Width = 65
    Height = 41
  end
  object Shape1: TShape
    Left = 448
    Top = 240
    Width = 41
    Height = 41
    Brush.Color = clRed
    Shape = stCircle
  end
  object Bevel1: TBevel
    Left = 8
    Top = 312
    Width = 537
    Height = 9
    Shape = bsTopLine
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 250
  end
  object XPManifest1: TXPManifest
  end
end
