object AllControlsForm: TForm
  Left = 100
  Top = 80
  BorderStyle = bsSingle
  Caption = 'All controls'
  ClientHeight = 420
  ClientWidth = 640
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
    Width = 120
    Height = 16
    AutoSize = False
    Caption = 'Bold red label'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Edit1: TEdit
    Left = 8
    Top = 36
    Width = 150
    Height = 21
    Color = clSkyBlue
    TabOrder = 0
    Text = 'Sky blue edit'
  end
  object Button1: TButton
    Left = 168
    Top = 34
    Width = 90
    Height = 25
    Caption = 'Press me'
    TabOrder = 1
  end
  object CheckBox1: TCheckBox
    Left = 8
    Top = 68
    Width = 120
    Height = 17
    Caption = 'Check me'
    Checked = True
    State = cbChecked
    TabOrder = 2
  end
  object RadioButton1: TRadioButton
    Left = 136
    Top = 68
    Width = 120
    Height = 17
    Caption = 'Radio one'
    Checked = True
    TabOrder = 3
    TabStop = True
  end
  object RadioGroup1: TRadioGroup
    Left = 8
    Top = 96
    Width = 170
    Height = 90
    Caption = 'Choices'
    ItemIndex = 0
    Items.Strings = (
      'First'
      'Second'
      'Third')
    TabOrder = 4
  end
  object ComboBox1: TComboBox
    Left = 190
    Top = 96
    Width = 150
    Height = 21
    ItemHeight = 13
    TabOrder = 5
    Text = 'Banana'
    Items.Strings = (
      'Apple'
      'Banana'
      'Cherry')
  end
  object GroupBox1: TGroupBox
    Left = 190
    Top = 128
    Width = 180
    Height = 58
    Caption = 'Group'
    TabOrder = 6
    object CheckBox2: TCheckBox
      Left = 12
      Top = 24
      Width = 150
      Height = 17
      Caption = 'In the group'
      TabOrder = 0
    end
  end
  object Panel1: TPanel
    Left = 400
    Top = 12
    Width = 228
    Height = 50
    Caption = 'Cream panel'
    Color = clCream
    TabOrder = 7
  end
  object ScrollBox1: TScrollBox
    Left = 400
    Top = 72
    Width = 228
    Height = 114
    TabOrder = 8
    object Button2: TButton
      Left = 8
      Top = 8
      Width = 120
      Height = 25
      Caption = 'In the scroll box'
      TabOrder = 0
    end
  end
  object PageControl1: TPageControl
    Left = 8
    Top = 196
    Width = 300
    Height = 150
    ActivePage = TabSheet1
    Style = tsFlatButtons
    TabOrder = 9
    object TabSheet1: TTabSheet
      Caption = 'First page'
      object Memo1: TMemo
        Left = 8
        Top = 8
        Width = 200
        Height = 80
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clNavy
        Font.Height = -12
        Font.Name = 'Courier New'
        Font.Style = []
        Lines.Strings = (
          'First line'
          'Second line')
        ParentFont = False
        TabOrder = 0
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Second page'
      ImageIndex = 1
      object Label2: TLabel
        Left = 8
        Top = 8
        Width = 64
        Height = 13
        Caption = 'On page two'
      end
    end
  end
  object Image1: TImage
    Left = 320
    Top = 196
    Width = 32
    Height = 32
    Picture.Data = {
      07544269746D617036030000424D360300000000000036000000280000001000
      000010000000010018000000000000030000C40E0000C40E0000000000000000
      0000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF000000FFFF00FFFF
      00FFFF00FFFF00FFFF00FFFF00FFFF00FFFFFF0000FF0000FF0000FF0000FF00
      00FF0000FF0000FF000000FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
      FFFFFF0000FF0000FF0000FF0000FF0000FF0000FF0000FF000000FFFF00FFFF
      00FFFF00FFFF00FFFF00FFFF00FFFF00FFFFFF0000FF0000FF0000FF0000FF00
      00FF0000FF0000FF000000FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
      FFFFFF0000FF0000FF0000FF0000FF0000FF0000FF0000FF000000FFFF00FFFF
      00FFFF00FFFF00FFFF00FFFF00FFFF00FFFFFF0000FF0000FF0000FF0000FF00
      00FF0000FF0000FF000000FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
      FFFFFF0000FF0000FF0000FF0000FF0000FF0000FF0000FF000000FFFF00FFFF
      00FFFF00FFFF00FFFF00FFFF00FFFF00FFFFFF0000FF0000FF0000FF0000FF00
      00FF0000FF0000FF000000FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
      FFFF0000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF00A00000A000
      00A00000A00000A00000A00000A00000A0000000FF0000FF0000FF0000FF0000
      FF0000FF0000FF0000FF00A00000A00000A00000A00000A00000A00000A00000
      A0000000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF00A00000A000
      00A00000A00000A00000A00000A00000A0000000FF0000FF0000FF0000FF0000
      FF0000FF0000FF0000FF00A00000A00000A00000A00000A00000A00000A00000
      A0000000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF00A00000A000
      00A00000A00000A00000A00000A00000A0000000FF0000FF0000FF0000FF0000
      FF0000FF0000FF0000FF00A00000A00000A00000A00000A00000A00000A00000
      A0000000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF00A00000A000
      00A00000A00000A00000A00000A00000A0000000FF0000FF0000FF0000FF0000
      FF0000FF0000FF0000FF00A00000A00000A00000A00000A00000A00000A00000
      A000}
    Stretch = True
  end
  object ListBox1: TListBox
    Left = 320
    Top = 240
    Width = 120
    Height = 106
    ItemHeight = 13
    Items.Strings = (
      'One'
      'Two'
      'Three')
    TabOrder = 10
  end
  object TreeView1: TTreeView
    Left = 452
    Top = 196
    Width = 176
    Height = 150
    Indent = 19
    TabOrder = 11
  end
  object Edit3: TEdit
    Left = 8
    Top = 356
    Width = 65
    Height = 21
    TabOrder = 12
    Text = '5'
  end
  object UpDown1: TUpDown
    Left = 73
    Top = 356
    Width = 16
    Height = 21
    Associate = Edit3
    Position = 5
    TabOrder = 13
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 401
    Width = 640
    Height = 19
    Panels = <
      item
        Text = 'Ready'
        Width = 100
      end
      item
        Text = 'All controls'
        Width = 150
      end>
  end
  object Timer1: TTimer
    Interval = 500
    Left = 600
    Top = 360
  end
  object OpenDialog1: TOpenDialog
    Filter = 'Report templates|*.rtm|All files|*.*'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = 'Open a template'
    Left = 568
    Top = 360
  end
  object SaveDialog1: TSaveDialog
    DefaultExt = 'pdf'
    Filter = 'PDF files|*.pdf'
    Options = [ofOverwritePrompt, ofHideReadOnly, ofEnableSizing]
    Left = 536
    Top = 360
  end
end
