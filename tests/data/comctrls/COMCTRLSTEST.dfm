object ComCtrlsTestForm: TForm
  Left = 0
  Top = 0
  Caption = 'Common controls'
  ClientHeight = 420
  ClientWidth = 640
  object PageControl1: TPageControl
    Left = 16
    Top = 16
    Width = 600
    Height = 340
    ActivePage = TabSheet1
    MultiLine = True
    Style = tsFlatButtons
    TabOrder = 0
    object TabSheet1: TTabSheet
      Caption = 'Step 1'
      object TreeView1: TTreeView
        Left = 8
        Top = 12
        Width = 200
        Height = 150
        Indent = 10
        ReadOnly = True
        ShowRoot = False
        TabOrder = 0
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Step 2'
      TabVisible = False
      object UpDown1: TUpDown
        Left = 20
        Top = 24
        Width = 17
        Height = 21
        Max = 500
        Position = 7
        TabOrder = 0
      end
    end
    object TabSheet3: TTabSheet
      Caption = 'Step 3'
      TabVisible = False
      object TreeView2: TTreeView
        Left = 30
        Top = 36
        Width = 120
        Height = 90
        HideSelection = False
        TabOrder = 0
      end
    end
    object TabSheet4: TTabSheet
      Caption = 'Step 4'
      TabVisible = False
      object StatusBar2: TStatusBar
        Left = 0
        Top = 200
        Width = 400
        Height = 19
        Panels = <>
        SimplePanel = True
        SimpleText = 'Inner'
      end
    end
    object TabSheet5: TTabSheet
      Caption = 'Price'
      TabVisible = False
      object UpDown2: TUpDown
        Left = 50
        Top = 60
        Width = 17
        Height = 25
        Min = -100
        Orientation = udHorizontal
        TabOrder = 0
      end
    end
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 401
    Width = 640
    Height = 19
    Panels = <
      item
        Text = 'Ready'
        Width = 120
      end
      item
        Alignment = taCenter
        Bevel = pbRaised
        Text = 'Page 1'
        Width = 80
      end>
    SizeGrip = False
  end
end
